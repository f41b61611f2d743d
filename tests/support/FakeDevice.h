/*
 * Runs a Unix-domain socket server inside a test and keeps what clients send to it. A background
 * thread polls a stop pipe together with one socket: the listening one until a client connects,
 * then that client's, so clients are served one after another. Each message is recorded under a
 * mutex before the handler sees it, and requests() copies that record out for the test's own
 * thread.
 */
#pragma once

#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace support {

using Bytes = std::vector<std::uint8_t>;

// A temporary directory removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the six X's in place, so it needs a writable buffer, and the path is
        // known only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "telquin-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A device served by a thread of the test: a SOCK_SEQPACKET socket at `path` answering every
// request message with whatever the handler makes of it.
class FakeDevice {
public:
    using Handler = std::function<Bytes(const Bytes& request)>;

    FakeDevice(const std::filesystem::path& path, Handler handler) : handler_(std::move(handler))
    {
        listen_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listen_, 4) != 0 || pipe(stop_) != 0)
            throw std::runtime_error("fake device setup failed");
        // Started last, because serve() uses the listening socket and the pipe at once.
        thread_ = std::thread([this] { serve(); });
    }

    ~FakeDevice()
    {
        // The byte wakes a poll that has no time-out. The descriptors are closed only after the
        // join, since the thread uses them until then.
        const char byte = 0;
        (void)!::write(stop_[1], &byte, 1);
        thread_.join();
        ::close(listen_);
        ::close(stop_[0]);
        ::close(stop_[1]);
    }

    std::vector<Bytes> requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void serve()
    {
        int connection = -1;
        for (;;) {
            pollfd fds[2] = {{stop_[0], POLLIN, 0}, {connection >= 0 ? connection : listen_, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 || (fds[0].revents & POLLIN)) break;
            if (connection < 0) {
                connection = accept(listen_, nullptr, nullptr);
                continue;
            }
            Bytes request(65536);
            const ssize_t received = recv(connection, request.data(), request.size(), 0);
            // Zero means the client has gone; the next round polls the listening socket again.
            if (received <= 0) {
                ::close(connection);
                connection = -1;
                continue;
            }
            request.resize(static_cast<std::size_t>(received));
            {
                // Held for the push only, so a handler may itself call requests() without
                // deadlock.
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            const Bytes reply = handler_(request);
            (void)!send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
        if (connection >= 0) ::close(connection);
    }

    Handler handler_;
    int listen_ = -1;
    int stop_[2] = {-1, -1};
    std::mutex mutex_;
    std::vector<Bytes> requests_;
    std::thread thread_;
};

}  // namespace support
