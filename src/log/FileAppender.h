#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>

#include "log/Appender.h"

// Appends time-stamped lines to a text file. The file is opened and closed for every line, so
// nothing stays open between messages. Once the file has grown past the size limit, the next
// line first moves it aside to the name followed by "_" (or, with rotation off, empties it).
class FileAppender : public Appender {
public:
    // Broken-down time of the moment a line is written; local time unless a test injects one.
    using Clock = std::function<std::tm()>;

    static constexpr std::uint32_t kDefaultMaxFileSize = 0xA00000;  // 10 MiB

    explicit FileAppender(std::string name);
    // A copy gets a mutex of its own.
    FileAppender(const FileAppender& other);
    ~FileAppender() override = default;

    using Appender::operator=;
    // False for an appender of another class.
    bool operator==(const Appender& other) const override;
    std::unique_ptr<Appender> clone() const override;
    // Without the append flag the file is emptied here.
    void open() override;
    void write(const std::string& message, const std::string& levelName,
               const std::string& loggerName) override;
    void log(const std::string& message, LogLevel level, const std::string& loggerName) override;

    // All fields but the mutex, which stays this appender's own.
    virtual FileAppender& operator=(const FileAppender& other);
    virtual bool operator==(const FileAppender& other) const;

    std::uint32_t maxFileSize() const { return maxFileSize_; }
    void setMaxFileSize(std::uint32_t bytes) { maxFileSize_ = bytes; }
    bool append() const { return append_; }
    void setAppend(bool append) { append_ = append; }
    bool rotate() const { return rotate_; }
    void setRotate(bool rotate) { rotate_ = rotate; }
    const std::string& fileName() const { return fileName_; }
    void setFileName(std::string fileName) { fileName_ = std::move(fileName); }
    // An empty clock restores local time.
    void setClock(Clock clock);

private:
    std::uint32_t maxFileSize_ = kDefaultMaxFileSize;
    bool append_ = true;
    bool rotate_ = true;
    std::string fileName_ = "log.txt";
    std::mutex mutex_;
    Clock clock_;
};
