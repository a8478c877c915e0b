// Prints a password enciphered the way the hall saves it in userinfo.ini:
// DES under this machine's fingerprint, upper-case hex.
//
//   e2e_saved_password PASSWORD
#include <cstdio>
#include <string>

#include "crypto/Mod_DEs.h"
#include "crypto/Mod_MD5.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: e2e_saved_password PASSWORD\n");
        return 2;
    }
    std::string macs;
    const std::string machine = GetMachineId(macs);
    std::printf("%s\n", EncryptString(argv[1], machine).c_str());
    return 0;
}
