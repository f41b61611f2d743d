/*
 * Gives the logging tests their scratch directory, file helpers, fixed times and an appender that
 * records instead of writing. A recording appender and its clones hold one shared journal, so a
 * test can hand an appender over, let the receiver clone it, and still read what the clone did
 * after the clone is gone.
 */
#pragma once

#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "log/Appender.h"

namespace logtest {

// A private directory for one test's log files, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp overwrites the six trailing X characters in place, which is why the pattern is a
        // mutable string that is stored only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "telquin-log-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary directory");
        path_ = pattern;
    }
    ~TempDir()
    {
        // The error_code overload reports failure without throwing, and an exception leaving a
        // destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the directory while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    // A final newline adds no empty entry: "a\nb\n" gives two lines, and so does "a\nb".
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// A broken-down local time as the system clock would give it.
inline std::tm at(int year, int month, int day, int hour, int minute, int second)
{
    std::tm time{};
    // std::tm counts years from 1900 and months from zero, so March 2009 is stored as 109 and 2.
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

// What recording appenders saw, shared by an appender and all its clones.
struct Journal {
    std::vector<std::string> calls;
    // Counts temporaries and originals as well as stored clones, so a test must take a baseline or
    // keep its originals alive while it counts.
    int destroyed = 0;
};

// Records opens and writes as "<appender>:open" and "<appender>:<logger>:<level>:<message>", and
// counts destructions, so tests can see order, forwarding and ownership.
class RecordingAppender : public Appender {
public:
    RecordingAppender(std::string name, std::shared_ptr<Journal> journal,
                      LogLevel threshold = LogLevel::Trace)
        : Appender(std::move(name)), journal_(std::move(journal))
    {
        setLevel(threshold);
    }
    // Declaring the copy constructor and destructor suppresses the implicit move, so moving copies
    // the journal pointer too. A moved-from object would hold a null pointer, which its destructor
    // dereferences.
    RecordingAppender(const RecordingAppender&) = default;
    ~RecordingAppender() override { ++journal_->destroyed; }

    using Appender::operator=;
    std::unique_ptr<Appender> clone() const override { return std::make_unique<RecordingAppender>(*this); }
    void open() override { journal_->calls.push_back(name() + ":open"); }
    void write(const std::string& message, const std::string& levelName,
               const std::string& loggerName) override
    {
        journal_->calls.push_back(name() + ":" + loggerName + ":" + levelName + ":" + message);
    }
    // Compares with the appender's own threshold and nothing else. None and unknown values get no
    // special treatment, so one let through by a logger can show up in the journal.
    void log(const std::string& message, LogLevel level, const std::string& loggerName) override
    {
        if (level >= this->level()) write(message, std::string(logLevelName(level)), loggerName);
    }

private:
    std::shared_ptr<Journal> journal_;
};

}  // namespace logtest
