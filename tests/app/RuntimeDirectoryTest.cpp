#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/RuntimeDirectory.h"

namespace {

namespace fs = std::filesystem;

// Each case in a temporary directory of its own, with no runtime directory set.
class RuntimeDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        savedTmp_ = qgetenv("TMPDIR");
        savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", tmp_.path().toLocal8Bit());
        qunsetenv("XDG_RUNTIME_DIR");
    }
    void TearDown() override
    {
        qputenv("TMPDIR", savedTmp_);
        if (savedRuntime_.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", savedRuntime_);
    }

    fs::path privatePath() const
    {
        return fs::path(tmp_.path().toStdString()) / ("telquin-runtime-" + std::to_string(::getuid()));
    }
    static mode_t modeOf(const fs::path& path)
    {
        struct stat status {};
        EXPECT_EQ(::lstat(path.c_str(), &status), 0);
        return status.st_mode & 07777;
    }

    QTemporaryDir tmp_;
    QByteArray savedTmp_;
    QByteArray savedRuntime_;
};

TEST_F(RuntimeDirectory, AbsentOneIsMadeForTheUserAlone)
{
    // Even a mask that takes the owner's own write bit away leaves it 0700.
    const mode_t previousMask = ::umask(0277);
    const bool provided = provideRuntimeDirectory();
    ::umask(previousMask);
    ASSERT_TRUE(provided);
    EXPECT_EQ(qgetenv("XDG_RUNTIME_DIR").toStdString(), privatePath().string());
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(privatePath())));
    EXPECT_EQ(modeOf(privatePath()), 0700u);

    // The next start finds it and takes it again.
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(provideRuntimeDirectory());
    EXPECT_EQ(qgetenv("XDG_RUNTIME_DIR").toStdString(), privatePath().string());
}

TEST_F(RuntimeDirectory, TheSessionsOwnIsLeftAlone)
{
    qputenv("XDG_RUNTIME_DIR", "/run/user/elsewhere");
    EXPECT_TRUE(provideRuntimeDirectory());
    EXPECT_EQ(qgetenv("XDG_RUNTIME_DIR"), QByteArray("/run/user/elsewhere"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(privatePath())));
}

// Whatever stands at the private path and is not a directory only the user may enter is not
// used: a symbolic link (even to such a directory), a directory others may enter, a file.
TEST_F(RuntimeDirectory, AnythingButAPrivateDirectoryIsRefused)
{
    const fs::path target = fs::path(tmp_.path().toStdString()) / "target";
    fs::create_directory(target);
    fs::permissions(target, fs::perms::owner_all, fs::perm_options::replace);

    fs::create_directory_symlink(target, privatePath());
    EXPECT_FALSE(provideRuntimeDirectory());
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"));
    fs::remove(privatePath());

    fs::create_directory(privatePath());
    fs::permissions(privatePath(),
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);
    EXPECT_FALSE(provideRuntimeDirectory());
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"));
    EXPECT_EQ(modeOf(privatePath()), 0755u) << "someone else's choice is not changed";
    fs::remove(privatePath());

    {
        std::FILE* file = std::fopen(privatePath().c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    EXPECT_FALSE(provideRuntimeDirectory());
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"));
}

// Where only the user can create entries: the session's runtime directory only when nobody else
// may enter it, else the tool's own; nothing when the temporary directory is gone as well.
TEST_F(RuntimeDirectory, PrivatePlaceIsTheSessionsOnlyWhenItIsPrivate)
{
    const fs::path tmp = tmp_.path().toStdString();
    const fs::path session = tmp / "session";
    fs::create_directory(session);
    fs::permissions(session, fs::perms::owner_all, fs::perm_options::replace);
    const fs::path open = tmp / "open";
    fs::create_directory(open);
    fs::permissions(open, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);
    const fs::path link = tmp / "link";
    fs::create_directory_symlink(session, link);

    const struct {
        fs::path session;
        fs::path expected;
    } cases[] = {
        {session, session}, {open, privatePath()}, {link, privatePath()}, {tmp / "gone", privatePath()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session.string());
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(c.session.string()));
        EXPECT_EQ(privateRuntimeDirectory().toStdString(), c.expected.string());
    }

    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QByteArray::fromStdString((tmp / "gone").string()));
    EXPECT_TRUE(privateRuntimeDirectory().isEmpty());
}

}  // namespace
