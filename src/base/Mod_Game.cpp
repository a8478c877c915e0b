#include "base/Mod_Game.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "base/Text.h"
#include "platform/CodePage.h"

namespace fs = std::filesystem;

bool bTrapError = false;
bool bTraceOn = false;
std::string strLogDir;
std::string strAppPath;

namespace {

// Lines reported before the run folder exists; written out by InitLogFolder.
std::vector<std::string>& PendingLines() {
    static std::vector<std::string> lines;
    return lines;
}
constexpr size_t kMaxPendingLines = 1000;

std::ofstream TraceFile;

void AppendToFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << bytes;
}

void WriteLineBytes(const std::string& line) {
    std::string bytes = platform::Utf8ToGbk(line) + "\r\n";
    if (strLogDir.empty()) {
        if (PendingLines().size() < kMaxPendingLines) PendingLines().push_back(bytes);
        return;
    }
    AppendToFile(fs::path(strLogDir) / "log.corvanalog", bytes);
}

// A line equal to the one before it but for its time is counted, not written,
// so that a flood of one failure costs a few lines. The count goes out as one
// line when another line comes, when it reaches kRepeatBound, when the log
// folder is made, and at exit. A log file removed or changed by someone else
// since the last line starts afresh.
constexpr uint64_t kRepeatBound = 1000;

// What follows the time: "ErrMsg:" and the time end at the first ",".
std::string_view WithoutTime(std::string_view line) {
    const size_t comma = line.find(',');
    return comma == std::string_view::npos ? line : line.substr(comma);
}

// The log file's size now; 0 while lines are held in memory, -1 when missing.
uintmax_t LogFileSize() {
    if (strLogDir.empty()) return 0;
    std::error_code ec;
    const uintmax_t size = fs::file_size(fs::path(strLogDir) / "log.corvanalog", ec);
    return ec ? static_cast<uintmax_t>(-1) : size;
}

struct RepeatedLine {
    std::string line;    // the latest of the run, with its time
    uint64_t count = 0;  // repeats not written yet
    std::string dir;     // where the run's lines went, and the file's size after them
    uintmax_t size = 0;

    bool Continues(const std::string& next) const {
        return !line.empty() && WithoutTime(next) == WithoutTime(line) && dir == strLogDir && size == LogFileSize();
    }
    void Write(const std::string& text) {
        WriteLineBytes(text);
        dir = strLogDir;
        size = LogFileSize();
    }
    void Flush() {
        if (count == 0) return;
        const uint64_t n = count;
        count = 0;
        if (dir == strLogDir && size == LogFileSize()) Write(line + " (repeated " + std::to_string(n) + " times)");
    }
    ~RepeatedLine() {
        // At exit the held-lines buffer may already be gone: only a file is written.
        if (count == 0 || strLogDir.empty()) return;
        try {
            Flush();
        } catch (...) {
        }
    }
} Repeated;

void WriteErrorLine(const std::string& line) {
    if (Repeated.Continues(line)) {
        Repeated.line = line;
        if (++Repeated.count >= kRepeatBound) Repeated.Flush();
        return;
    }
    Repeated.Flush();
    Repeated.line = line;
    Repeated.Write(line);
}

void LogErrorLine(int32_t number, std::string_view description, int32_t line,
                  std::string_view procedure, std::string_view module) {
    try {
        WriteErrorLine(FormatErrorLine(LocalTimeNow(), number, description, line, procedure, module));
    } catch (...) {
        // The error log must never pass a failure back into a handler.
    }
}

// A folder itself, not a link to one.
bool IsRealFolder(const fs::directory_entry& entry) {
    std::error_code ec;
    return entry.symlink_status(ec).type() == fs::file_type::directory;
}

bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct RunFolder {
    std::string name;
    long long key;  // yyyymmddhhmm
    int year, month, day;
};

// A run folder's name: yyyy_mm_dd_hh_mm_ss_pid with the first "_" fifth.
bool ParseRunFolder(const std::string& name, RunFolder& out) {
    if (name.find('_') != 4) return false;
    std::vector<std::string> parts = text::Split(name, "_");
    if (parts.size() != 7) return false;
    for (const auto& p : parts)
        if (!AllDigits(p)) return false;
    if (parts[0].size() != 4 || std::stoi(parts[0]) > 2100) return false;
    for (int i = 1; i <= 4; ++i)
        if (parts[i].size() != 2) return false;
    out.name = name;
    out.key = std::stoll(parts[0] + parts[1] + parts[2] + parts[3] + parts[4]);
    out.year = std::stoi(parts[0]);
    out.month = std::stoi(parts[1]);
    out.day = std::stoi(parts[2]);
    return true;
}

bool IsOld(const RunFolder& f, const std::tm& now) {
    if (f.year < now.tm_year + 1900) return true;
    if (f.month < now.tm_mon + 1) return true;
    return now.tm_mday - f.day >= 2;
}

}  // namespace

std::tm LocalTimeNow() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

std::string FormatLogTime(const std::tm& local) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return stamp;
}

std::string FormatErrorLine(const std::tm& local, int32_t number, std::string_view description,
                            int32_t line, std::string_view procedure, std::string_view module) {
    // A CR or LF inside a field would start a line of its own in the log.
    auto field = [](std::string_view text) {
        std::string out(text);
        std::replace_if(out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
        return out;
    };
    std::string s = "ErrMsg:";
    s += FormatLogTime(local);
    s += ",";
    s += std::to_string(number);
    s += ",";
    s += field(description);
    s += "At Line";
    s += std::to_string(line);
    s += ",";
    s += field(procedure);
    s += ",";
    s += field(module);
    return s;
}

void LogError(const RuntimeError& err, std::string_view procedure, std::string_view module) {
    LogErrorLine(err.Number(), err.Description(), err.Line(), procedure, module);
}

void LogError(const std::exception& err, std::string_view procedure, std::string_view module) {
    if (auto* rt = dynamic_cast<const RuntimeError*>(&err)) {
        LogError(*rt, procedure, module);
        return;
    }
    LogErrorLine(0, err.what(), 0, procedure, module);
}

void TraceEnter(std::string_view procedure, std::string_view extra) {
    if (!bTraceOn) return;
    WriteTrace(std::string("进入  ") + std::string(procedure) + "  附加  " + std::string(extra));
}

void WriteTrace(std::string_view line, bool /*flag*/) {
    if (!bTraceOn || !TraceFile.is_open()) return;
    TraceFile << platform::Utf8ToGbk(line) << "\r\n";
    TraceFile.flush();
}

void DeleteFolderTree(std::string_view folder, std::string_view parent) {
    std::error_code ec;
    fs::path dir = fs::path(parent) / fs::path(folder);
    if (!fs::exists(fs::symlink_status(dir, ec))) return;
    // A link is removed itself and never followed: what it points to lies
    // outside the log folders.
    if (fs::is_symlink(fs::symlink_status(dir, ec))) {
        fs::remove(dir, ec);
        return;
    }
    auto remove_files = [&ec](const fs::path& d) {
        for (auto it = fs::directory_iterator(d, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            if (!IsRealFolder(*it)) fs::remove(it->path(), ec);
        ec.clear();
    };
    remove_files(dir);
    std::vector<fs::path> subs;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (IsRealFolder(*it)) subs.push_back(it->path());
    ec.clear();
    // Only one level down: a sub-folder that still holds a folder stays.
    for (const auto& sub : subs) {
        remove_files(sub);
        fs::remove(sub, ec);
    }
    fs::remove(dir, ec);
}

void InitLogFolder() { InitLogFolder(LocalTimeNow(), static_cast<long>(getpid())); }

void InitLogFolder(const std::tm& now, long pid) {
    // A run of repeats counted so far belongs with the lines before it.
    Repeated.Flush();
    Repeated.line.clear();
    const fs::path base = fs::path(strAppPath) / "log" / "Hall";
    std::vector<RunFolder> runs;
    std::error_code ec;
    if (fs::is_directory(base, ec)) {
        for (auto it = fs::directory_iterator(base, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            RunFolder f;
            if (IsRealFolder(*it) && ParseRunFolder(it->path().filename().string(), f)) runs.push_back(f);
        }
    }
    // Newest first, by exchange: equal keys keep their mutual order of arrival.
    for (size_t i = 0; i + 1 < runs.size(); ++i)
        for (size_t j = i + 1; j < runs.size(); ++j)
            if (runs[j].key > runs[i].key) std::swap(runs[i], runs[j]);
    auto first_old = std::find_if(runs.begin(), runs.end(), [&](const RunFolder& f) { return IsOld(f, now); });
    for (auto it = first_old; it != runs.end(); ++it) DeleteFolderTree(it->name, base.string());
    runs.erase(first_old, runs.end());
    for (size_t i = 4; i < runs.size(); ++i) DeleteFolderTree(runs[i].name, base.string());

    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d_%02d_%02d_%02d_%02d_%02d", now.tm_year + 1900, now.tm_mon + 1,
                  now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    const fs::path run = base / (std::string(stamp) + "_" + std::to_string(pid));
    // Without a run folder (a read-only program folder) the run goes on: the
    // error lines stay in the bounded buffer and the user is told once.
    fs::create_directories(run, ec);
    std::error_code folderError = ec;
    if (!fs::is_directory(run, ec)) {
        std::fprintf(stderr, "hall: cannot create the log folder %s (%s); this run keeps no error log\n",
                     run.string().c_str(), folderError ? folderError.message().c_str() : "not a folder");
        std::fflush(stderr);
        fs::remove(fs::path(strAppPath) / "lzNet.corvanalog", ec);
        return;
    }
    strLogDir = run.string();

    if (bTraceOn) {
        TraceFile.close();
        TraceFile.open(run / "Room.log", std::ios::binary | std::ios::trunc);
        char when[64];
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &now);
        TraceFile << "Start !!!" << when << "\r\n";
    }
    fs::remove(run / "log.corvanalog", ec);
    fs::remove(fs::path(strAppPath) / "lzNet.corvanalog", ec);

    // Failures reported before the folder existed.
    std::string pending;
    for (const auto& l : PendingLines()) pending += l;
    PendingLines().clear();
    if (!pending.empty()) {
        try {
            AppendToFile(run / "log.corvanalog", pending);
        } catch (...) {
        }
    }
}

void ResetErrorLog() {
    Repeated.line.clear();
    Repeated.count = 0;
    PendingLines().clear();
}

void AppendCappedLogLine(const std::filesystem::path& file, const std::string& bytes, uintmax_t maxBytes,
                         const std::string& cutLine) {
    // Where each cut file ended; a file found shorter was removed or emptied since.
    static std::map<std::string, uintmax_t> cutAt;
    try {
        std::error_code ec;
        uintmax_t size = fs::file_size(file, ec);
        if (ec) size = 0;
        const auto cut = cutAt.find(file.string());
        if (cut != cutAt.end()) {
            if (size >= cut->second) return;
            cutAt.erase(cut);
        }
        if (size + bytes.size() + cutLine.size() <= maxBytes) {
            AppendToFile(file, bytes);
            return;
        }
        AppendToFile(file, cutLine);
        cutAt[file.string()] = size + cutLine.size();
    } catch (...) {
        // A log never turns into a failure of its caller.
    }
}

int32_t GetTextByteLength(std::string_view s) { return text::GetTextByteLength(s); }

bool TrapStep(std::string_view procedure, std::string_view module, FunctionRef<void()> step) {
    if (!bTrapError) {
        step();
        return true;
    }
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        LogError(e, procedure, module);
        return false;
    }
}
