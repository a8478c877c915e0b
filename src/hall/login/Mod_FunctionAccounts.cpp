// Sections: the file's [user] section | login times | load | list | record a login | skin choice | last game
#include "hall/login/Mod_FunctionAccounts.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/ProgramState.h"
#include "base/RuntimeError.h"
#include "base/clsIniFile.h"
#include "crypto/Mod_DEs.h"
#include "hall/login/UserInfo.h"
#include "hall/login/frmSplash.h"
#include "hall/windows/Mod_Form.h"
#include "platform/CodePage.h"
#include "platform/IniProfile.h"

std::array<SavedUserInfo, 11> SavedUsers;

namespace {

constexpr const char* kModule = "Mod_Function";

const bool kStateReset = RegisterStateReset(StateLayer::HallSession, [] { SavedUsers = {}; });

// ---- the file's [user] section ---------------------------------------------------------------

bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A section name when the line is a "[name]" header.
std::optional<std::string_view> HeaderName(std::string_view line) {
    line = TrimBlanks(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return TrimBlanks(line.substr(1, close - 1));
}

// The whole file held in memory: the lines around the first [user] section
// kept as they are, the section's keys editable, and one replace on Save.
// An empty path (no user folder yet) is a file that is missing and is never
// written.
class UserFile {
public:
    explicit UserFile(std::string path) : path_(std::move(path)) {
        if (path_.empty()) return;
        std::string bytes, failure;
        platform::FileRead read = platform::ReadWholeFile(path_, bytes, &failure);
        exists_ = read != platform::FileRead::kMissing;
        if (read == platform::FileRead::kFailed)
            LogError(RuntimeError(kErrFileNotFound, failure), "userinfo", kModule);
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\n', start);
            if (end == std::string::npos) end = bytes.size();
            std::string line = bytes.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(std::move(line));
            start = end + 1;
        }
        enum { kBefore, kInside, kAfter } where = kBefore;
        for (std::string& line : lines) {
            auto name = HeaderName(line);
            if (name) sectionNames_ += std::string(*name);
            if (where == kBefore && name && SameAscii(*name, "user")) {
                where = kInside;
                hasSection_ = true;
                continue;
            }
            if (where == kInside && name) where = kAfter;
            if (where == kBefore) before_.push_back(std::move(line));
            else if (where == kAfter) after_.push_back(std::move(line));
            else {
                size_t eq = line.find('=');
                if (eq == std::string::npos) continue;
                std::string key(TrimBlanks(std::string_view(line).substr(0, eq)));
                if (key.empty() || Find(key)) continue;
                Add(std::move(key), std::string(TrimBlanks(std::string_view(line).substr(eq + 1))));
            }
        }
    }

    bool Exists() const { return exists_; }
    // The section names of the file joined without separators (code page 936).
    const std::string& SectionNames() const { return sectionNames_; }

    std::string Get(const std::string& key) const {
        const std::string* v = Find(key);
        return v ? platform::GbkToUtf8(*v) : std::string();
    }
    void Set(const std::string& key, const std::string& value) {
        std::string bytes = platform::Utf8ToGbk(value);
        if (bytes.find_first_of("\r\n") != std::string::npos) return;
        if (!hasSection_) hasSection_ = dirty_ = true;
        if (std::string* v = Find(key)) {
            if (*v != bytes) *v = std::move(bytes), dirty_ = true;
            return;
        }
        Add(key, std::move(bytes));
        dirty_ = true;
    }
    void DeleteSection() {
        if (!hasSection_) return;
        hasSection_ = false;
        keys_.clear();
        where_.clear();
        dirty_ = true;
    }

    // Replaces the file once with every change; nothing when nothing changed.
    // A new file is created owner-only; a replaced one keeps its mode.
    bool Save() {
        if (!dirty_ || path_.empty()) return true;
        std::string out;
        auto line = [&out](const std::string& s) { out += s + "\r\n"; };
        for (const auto& l : before_) line(l);
        if (hasSection_) {
            line("[user]");
            for (const auto& [k, v] : keys_) line(k + "=" + v);
        }
        for (const auto& l : after_) line(l);
        bool created = false;
        if (!exists_) {
            int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) close(fd), created = true;
        }
        if (!platform::ReplaceFileAtomically(path_, out)) {
            if (created) unlink(path_.c_str());
            return false;
        }
        exists_ = true;
        dirty_ = false;
        return true;
    }

private:
    // Keys are found by their ASCII-folded name, so a file of many keys reads in linear time.
    static std::string Folded(std::string_view key) {
        std::string out(key);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    const std::string* Find(const std::string& key) const {
        auto it = where_.find(Folded(key));
        return it == where_.end() ? nullptr : &keys_[it->second].second;
    }
    std::string* Find(const std::string& key) {
        return const_cast<std::string*>(static_cast<const UserFile&>(*this).Find(key));
    }
    void Add(std::string key, std::string value) {
        where_.emplace(Folded(key), keys_.size());
        keys_.emplace_back(std::move(key), std::move(value));
    }

    std::string path_;
    bool exists_ = false, hasSection_ = false, dirty_ = false;
    std::string sectionNames_;
    std::vector<std::string> before_, after_;
    std::vector<std::pair<std::string, std::string>> keys_;
    std::unordered_map<std::string, size_t> where_;  // folded key -> its place in keys_
};

// The file in the user folder; "" before the folder is set, so that the
// working folder's file of that name is never read nor written.
std::string UserFilePath() { return strUserDir.empty() ? std::string() : strUserDir + "userinfo.ini"; }

// Points the shared INI object at the file, as every procedure here does first.
void AimSharedIni(const std::string& path) {
    objIni = clsIniFile();
    objIni.INIFileName(path);
}

void SaveOrLog(UserFile& file, std::string_view procedure) {
    if (!file.Save()) LogError(RuntimeError(kErrPathAccess, "userinfo.ini not written"), procedure, kModule);
}

std::string Key(const char* name, int i) { return name + std::to_string(i); }

// A number read the way the file's numbers are: 0 when missing, not numeric or out of range.
int32_t ReadLong(const std::string& s) {
    double v = num::Val(s);
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) return 0;
    return num::CLng(v);
}

void WriteSlot(UserFile& file, int slot, const SavedUserInfo& e, bool withPiFu) {
    file.Set(Key("username", slot), e.UserName);
    file.Set(Key("userpwd", slot), e.UserPwd);
    file.Set(Key("IP", slot), e.IP);
    file.Set(Key("time", slot), e.LoginTime);
    if (withPiFu) file.Set(Key("pifu", slot), e.PiFu);
}

// ---- login times -------------------------------------------------------------------------------

int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::string NowText() { return FormatLogTime(LocalTimeNow()); }

// Pieces of a stored login time, each read from s[i] on; `i` moves past what was read.

bool IsBlankAt(std::string_view s, size_t i) { return i < s.size() && (s[i] == ' ' || s[i] == '\t'); }

size_t SkipBlanks(std::string_view s, size_t i) {
    while (IsBlankAt(s, i)) ++i;
    return i;
}

// A run of 1 to `most` digits; false for none or more.
bool ReadDigits(std::string_view s, size_t& i, size_t most, int& value, size_t& count) {
    count = 0;
    value = 0;
    while (i + count < s.size() && s[i + count] >= '0' && s[i + count] <= '9') {
        if (++count > most) return false;
        value = value * 10 + (s[i + count - 1] - '0');
    }
    i += count;
    return count > 0;
}

// Year first ("2009-03-05", "2009/3/5") or month, day, year ("3/5/2009",
// "03-05-2009"): "-" or "/", the same both times, and a year of 3 or 4 digits.
bool ReadDate(std::string_view s, size_t& i, int& y, int& mo, int& d) {
    int n[3] = {};
    size_t count[3] = {};
    char sep = 0;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (i >= s.size() || (s[i] != '-' && s[i] != '/') || (sep && s[i] != sep)) return false;
            sep = s[i++];
        }
        if (!ReadDigits(s, i, 4, n[k], count[k])) return false;
    }
    if (count[0] >= 3 && count[1] <= 2 && count[2] <= 2) {
        y = n[0], mo = n[1], d = n[2];
        return true;
    }
    if (count[0] <= 2 && count[1] <= 2 && count[2] >= 3) {
        mo = n[0], d = n[1], y = n[2];
        return true;
    }
    return false;
}

// "AM"/"PM" in any case, or "上午"/"下午": 1 for the morning, 2 for the afternoon, 0 for none.
int ReadHalfDay(std::string_view s, size_t& i) {
    struct Word {
        std::string_view text;
        int half;
    };
    static constexpr Word kWords[] = {{"AM", 1}, {"PM", 2}, {"上午", 1}, {"下午", 2}};
    for (const Word& w : kWords)
        if (SameAscii(s.substr(i, w.text.size()), w.text)) {
            i += w.text.size();
            return w.half;
        }
    return 0;
}

// "H:MM" or "H:MM:SS", with the half of the day before or after it or not at
// all; a 12-hour time (1 to 12) when it is given, else 0 to 23.
bool ReadClock(std::string_view s, size_t& i, int& h, int& mi, int& sec) {
    size_t count = 0;
    const int before = ReadHalfDay(s, i);
    i = SkipBlanks(s, i);
    if (!ReadDigits(s, i, 2, h, count)) return false;
    if (i >= s.size() || s[i++] != ':' || !ReadDigits(s, i, 2, mi, count)) return false;
    sec = 0;
    if (i < s.size() && s[i] == ':' && !ReadDigits(s, ++i, 2, sec, count)) return false;
    const size_t clockEnd = i;
    i = SkipBlanks(s, i);
    const int after = ReadHalfDay(s, i);
    if (!after) i = clockEnd;
    if (before && after) return false;
    if (mi > 59 || sec > 59) return false;
    if (const int half = before ? before : after) {
        if (h < 1 || h > 12) return false;
        h = h % 12 + (half == 2 ? 12 : 0);
    }
    return h <= 23;
}

}  // namespace

bool ReadLoginTime(const std::string& text, int64_t& seconds, const std::tm& today) {
    const std::string_view s = TrimBlanks(text);
    size_t i = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    if (ReadDate(s, i, y, mo, d)) {
        // A date alone, or a date, blanks and a time.
        if (i < s.size()) {
            if (!IsBlankAt(s, i)) return false;
            i = SkipBlanks(s, i);
            if (!ReadClock(s, i, h, mi, sec)) return false;
        }
    } else {
        // A time alone is a time of today.
        i = 0;
        y = today.tm_year + 1900;
        mo = today.tm_mon + 1;
        d = today.tm_mday;
        if (!ReadClock(s, i, h, mi, sec)) return false;
    }
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (i != s.size() || y < 100 || mo < 1 || mo > 12 || d < 1) return false;
    if (d > kDays[mo - 1] + (mo == 2 && LeapYear(y) ? 1 : 0)) return false;
    seconds = DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + sec;
    return true;
}

bool ReadLoginTime(const std::string& text, int64_t& seconds) {
    return ReadLoginTime(text, seconds, LocalTimeNow());
}

// ---- load --------------------------------------------------------------------------------------

void GetUserinfo() {
    SavedUsers = {};
    const std::string path = UserFilePath();
    AimSharedIni(path);
    UserFile file(path);
    if (!file.Exists()) return;
    if (file.SectionNames().find("user") == std::string::npos) return;
    const int32_t num = ReadLong(file.Get("num"));
    int count = 0;
    bool moved = false;
    std::array<int64_t, 11> when{};
    for (int i = 1; i <= 10; ++i) {
        SavedUserInfo e;
        e.UserName = file.Get(Key("username", i));
        e.LoginTime = file.Get(Key("time", i));
        int64_t seconds = 0;
        if (e.UserName.empty() || e.LoginTime.empty() || !ReadLoginTime(e.LoginTime, seconds)) continue;
        e.UserPwd = file.Get(Key("userpwd", i));
        e.IP = file.Get(Key("IP", i));
        e.Slot = static_cast<int16_t>(i);
        e.LastGameId = num::ValField4(file.Get(Key("lg", i)));
        e.PiFu = file.Get(Key("pifu", i));
        ++count;
        SavedUsers[static_cast<size_t>(count)] = std::move(e);
        when[static_cast<size_t>(count)] = seconds;
        if (count != i) moved = true;
    }
    if (count == 0) {
        file.DeleteSection();
        SaveOrLog(file, "GetUserinfo");
        SavedUsers = {};
        return;
    }
    // Newest first; equal times keep their order.
    for (size_t a = 1; a < static_cast<size_t>(count); ++a)
        for (size_t b = a + 1; b <= static_cast<size_t>(count); ++b)
            if (when[b] - when[a] > 0) {
                std::swap(SavedUsers[a], SavedUsers[b]);
                std::swap(when[a], when[b]);
            }
    if (num == count && !moved) return;
    file.DeleteSection();
    file.Set("num", std::to_string(count));
    for (int k = 1; k <= count; ++k) {
        SavedUserInfo& e = SavedUsers[static_cast<size_t>(k)];
        WriteSlot(file, k, e, false);
        file.Set(Key("lg", k), std::to_string(e.LastGameId));
        file.Set(Key("pifu", k), e.PiFu);
        e.Slot = static_cast<int16_t>(k);
    }
    SaveOrLog(file, "GetUserinfo");
}

// ---- list --------------------------------------------------------------------------------------

void ShowUserinfo() {
    frmSplash.Form();  // loaded on first use, as a control reference loads its window
    forms::ListBox& list = *frmSplash.userList;
    list.Clear();
    if (SavedUsers[1].UserName.empty()) return;
    for (int i = 1; i <= 10; ++i)
        if (!SavedUsers[static_cast<size_t>(i)].UserName.empty()) {
            list.AddItem(SavedUsers[static_cast<size_t>(i)].UserName);
            list.SetItemData(list.ListCount() - 1, i);
        }
    list.SetListIndex(0);  // the pick of the newest account
    const int32_t first = list.ItemData(0);
    frmSplash.txt_userpwd->SetText(DecryptString(SavedUsers[static_cast<size_t>(first)].UserPwd, myinfo.MachineId));
}

// ---- record a login ----------------------------------------------------------------------------

void UpdateUserinfo(const std::string& UserName, const std::string& Pwd, const std::string& IP,
                    const std::string& Remember, const std::string& PiFu) {
    const std::string now = NowText();
    const std::string stored = Remember == "1" ? EncryptString(Pwd, myinfo.MachineId) : std::string();
    const std::string path = UserFilePath();
    AimSharedIni(path);
    UserFile file(path);

    if (SavedUsers[1].UserName.empty()) {
        file.DeleteSection();
        SavedUsers[1] = {UserName, stored, IP, now, 1, 0, {}};
        file.Set("num", "1");
        WriteSlot(file, 1, SavedUsers[1], false);
        SaveOrLog(file, "UpdateUserinfo");
        ShowUserinfo();
        return;
    }

    SavedUsers[0] = {UserName, stored, IP, now, 0, 0, PiFu};
    int count = 10, found = 0;
    for (int v = 1; v <= 10; ++v) {
        const std::string& name = SavedUsers[static_cast<size_t>(v)].UserName;
        if (name.empty()) {
            count = v - 1;
            break;
        }
        if (SameAscii(name, UserName)) {
            found = count = v;
            break;
        }
    }
    SavedUserInfo& work = SavedUsers[0];
    if (found) {
        const SavedUserInfo& old = SavedUsers[static_cast<size_t>(found)];
        const int slot = old.Slot;
        if (stored != old.UserPwd) file.Set(Key("userpwd", slot), stored);
        if (IP != old.IP) file.Set(Key("IP", slot), IP);
        file.Set(Key("time", slot), now);
        work.Slot = old.Slot;
        work.LastGameId = old.LastGameId;
    } else {
        // A new account: the oldest gives up its slot when all ten are taken.
        const int slot = count == 10 ? SavedUsers[10].Slot : count + 1;
        if (count < 10) {
            file.Set("num", std::to_string(slot));
            count = slot;
        }
        WriteSlot(file, slot, work, true);
        // The slot's last game belonged to its former owner.
        file.Set(Key("lg", slot), "0");
        work.Slot = static_cast<int16_t>(slot);
    }
    for (int v = count; v >= 1; --v) SavedUsers[static_cast<size_t>(v)] = SavedUsers[static_cast<size_t>(v - 1)];
    SaveOrLog(file, "UpdateUserinfo");
    ShowUserinfo();
}

// ---- skin choice -------------------------------------------------------------------------------

std::string SavedSkinPeriod(const std::string& name) {
    for (size_t i = 1; i <= 10; ++i)
        if (!SavedUsers[i].UserName.empty() && SavedUsers[i].UserName == name) return SavedUsers[i].PiFu;
    return {};
}

void SaveUserSkin() {
    std::string choice;
    if (FormIndexPiFu > 0 && FormIndexPiFu < static_cast<int32_t>(FormTable.size())) {
        auto& combos = FormTable[static_cast<size_t>(FormIndexPiFu)].ComboBoxs;
        if (combos.size() >= 2 && combos[1]) choice = combos[1]->text();
    }
    const std::string path = UserFilePath();
    AimSharedIni(path);
    UserFile file(path);
    const int32_t n = ReadLong(file.Get("num"));
    for (int i = 1; i <= n && i <= 10; ++i) {
        const std::string name = file.Get(Key("username", i));
        if (!name.empty() && name == myinfo.UserName) {
            file.Set(Key("pifu", i), choice);
            SaveOrLog(file, "UpdateUserinfo");
            return;
        }
    }
}

// ---- last game ---------------------------------------------------------------------------------

namespace {

// The slot from 1 to [user] num whose name is exactly myinfo's; 0 when none.
int FindOwnSlot(const UserFile& file, int16_t n) {
    for (int i = 1; i <= n; ++i) {
        const std::string name = file.Get(Key("username", i));
        if (!name.empty() && name == myinfo.UserName) return i;
    }
    return 0;
}

// The file's count, held to 16 bits: no count is an error, a larger one reaches every slot.
int16_t SlotCount(const UserFile& file) {
    return static_cast<int16_t>(std::clamp<int32_t>(ReadLong(file.Get("num")), INT16_MIN, INT16_MAX));
}

}  // namespace

void remarkLastGame(int64_t gameId) {
    TrapStep("remarkLastGame", kModule, [&] {
        if (gameId <= 0) return;
        const std::string path = UserFilePath();
        AimSharedIni(path);
        UserFile file(path);
        if (!file.Exists()) return;
        myinfo.LastGameId = gameId;
        const int16_t n = SlotCount(file);
        int slot = FindOwnSlot(file, n);
        if (slot == 0) {
            if (myinfo.UserName.empty() || n >= 10) return;
            slot = n + 1;
            file.Set("num", std::to_string(slot));
            file.Set(Key("username", slot), myinfo.UserName);
        }
        file.Set(Key("lg", slot), std::to_string(gameId));
        SaveOrLog(file, "remarkLastGame");
    });
}

int64_t getLGameid(const std::string& userName) {
    int64_t id = 0;
    TrapStep("getLGameid", kModule, [&] {
        if (userName.empty()) return;
        const std::string path = UserFilePath();
        AimSharedIni(path);
        UserFile file(path);
        if (!file.Exists()) return;
        // The last game's relation id, which a game's jump may give as any 4-byte value.
        if (const int slot = FindOwnSlot(file, SlotCount(file))) id = num::ValField4(file.Get(Key("lg", slot)));
    });
    return id;
}
