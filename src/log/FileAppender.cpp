/*
 * Filters messages by level, formats them as stamped lines and appends each to a file. log drops
 * what lies below the threshold and passes the rest to write, which under the mutex measures the
 * file, moves aside or empties one over the limit, and then adds the line. Calling write directly
 * skips the level filter. The setters take no lock, so settings belong before several threads
 * start writing.
 */
#include "log/FileAppender.h"

#include <cstdio>
#include <memory>
#include <utility>

namespace {

struct FileCloser {
    // unique_ptr never calls its deleter on null, so a failed fopen needs no check here.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openFile(const std::string& name, const char* mode)
{
    return File(std::fopen(name.c_str(), mode));
}

std::tm localNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// [MM/DD/YY hh:mm:ss(logger) LEVEL] message, or [MM/DD/YY hh:mm:ss LEVEL] message without a
// logger name.
std::string formatLine(const std::tm& time, const std::string& message, const std::string& levelName,
                       const std::string& loggerName)
{
    char stamp[96];  // room for any int fields a clock might hand over
    // tm_mon counts from 0 and tm_year from 1900, so month 2 of year 124 prints as 03 and 24.
    std::snprintf(stamp, sizeof stamp, "[%02d/%02d/%02d %02d:%02d:%02d", time.tm_mon + 1, time.tm_mday,
                  time.tm_year - 100, time.tm_hour, time.tm_min, time.tm_sec);
    std::string line = stamp;
    if (!loggerName.empty())
        line += "(" + loggerName + ") " + levelName;
    else
        line += " " + levelName;
    line += "] " + message + "\n";
    return line;
}

}  // namespace

FileAppender::FileAppender(std::string name) : Appender(std::move(name)), clock_(localNow) {}

// A std::mutex cannot be copied, so the fields are listed by hand; a new setting must be added
// here and in both operator= and operator==.
FileAppender::FileAppender(const FileAppender& other)
    : Appender(other),
      maxFileSize_(other.maxFileSize_),
      append_(other.append_),
      rotate_(other.rotate_),
      fileName_(other.fileName_),
      clock_(other.clock_)
{
}

FileAppender& FileAppender::operator=(const FileAppender& other)
{
    if (this == &other) return *this;
    copyBase(other);
    maxFileSize_ = other.maxFileSize_;
    append_ = other.append_;
    rotate_ = other.rotate_;
    fileName_ = other.fileName_;
    clock_ = other.clock_;
    return *this;
}

bool FileAppender::operator==(const Appender& other) const
{
    const auto* file = dynamic_cast<const FileAppender*>(&other);
    return file != nullptr && *this == *file;
}

bool FileAppender::operator==(const FileAppender& other) const
{
    // The clock is left out because two std::function objects cannot be compared.
    return Appender::operator==(other) && maxFileSize_ == other.maxFileSize_ && append_ == other.append_ &&
           rotate_ == other.rotate_ && fileName_ == other.fileName_;
}

void FileAppender::setClock(Clock clock)
{
    clock_ = clock ? std::move(clock) : Clock(localNow);
}

std::unique_ptr<Appender> FileAppender::clone() const
{
    return std::make_unique<FileAppender>(*this);
}

void FileAppender::open()
{
    // The temporary closes at once, leaving an empty file. With the append flag on, the file stays
    // untouched until the first write.
    if (!append_) openFile(fileName_, "wb");
}

void FileAppender::log(const std::string& message, LogLevel level, const std::string& loggerName)
{
    // A None (or unknown) level is not a message level: a None threshold must let nothing through.
    if (!isMessageLevel(level) || level < this->level()) return;
    write(message, std::string(logLevelName(level)), loggerName);
}

void FileAppender::write(const std::string& message, const std::string& levelName,
                         const std::string& loggerName)
{
    // Held across the rotation too, so two writers never both move the file aside.
    const std::lock_guard lock(mutex_);

    File file = openFile(fileName_, "ab");
    if (!file) return;
    // The position right after opening for append is not guaranteed to be the end, and ftell must
    // report the size.
    std::fseek(file.get(), 0, SEEK_END);
    const long size = std::ftell(file.get());

    // The size is checked before the line is added, so a file may pass the limit by one line: at a
    // limit of 100, a 100-byte file still grows and a 101-byte one is moved.
    if (size > static_cast<long>(maxFileSize_)) {
        file.reset();
        if (rotate_) {
            const std::string backup = fileName_ + "_";
            if (std::rename(fileName_.c_str(), backup.c_str()) != 0) {
                // The old backup may be in the way; the retry's outcome is deliberately ignored.
                std::remove(backup.c_str());
                std::rename(fileName_.c_str(), backup.c_str());
            }
            // If both renames failed, this reopens the oversized file, and the line is still
            // appended.
            file = openFile(fileName_, "ab");
        } else {
            file = openFile(fileName_, "wb");
        }
        if (!file) return;
    }

    // The clock runs under the lock, so it must not log to this same appender.
    const std::string line = formatLine(clock_(), message, levelName, loggerName);
    std::fwrite(line.data(), 1, line.size(), file.get());
}
