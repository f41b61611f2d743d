#include "app/RuntimeDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <cerrno>

namespace {

constexpr char kVariable[] = "XDG_RUNTIME_DIR";
constexpr mode_t kUserOnly = 0700;

// Opens the directory itself; O_NOFOLLOW refuses a symbolic link in its place.
int openDirectory(const QByteArray& path)
{
    return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool isPrivate(int directory)
{
    struct stat status {};
    return ::fstat(directory, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
           (status.st_mode & 07777) == kUserOnly;
}

}  // namespace

bool isPrivateDirectory(const QByteArray& path)
{
    const int directory = openDirectory(path);
    if (directory < 0) return false;
    const bool userOnly = isPrivate(directory);
    ::close(directory);
    return userOnly;
}

QByteArray ownPrivateDirectory()
{
    const QByteArray path = QFile::encodeName(
        QDir(QDir::tempPath()).filePath(QStringLiteral("telquin-runtime-%1").arg(::getuid())));
    // A relative temporary directory would put the place wherever the tool happens to start.
    if (!path.startsWith('/')) return {};
    const bool created = ::mkdir(path.constData(), kUserOnly) == 0;
    if (!created && errno != EEXIST) return {};

    const int directory = openDirectory(path);
    if (directory < 0) return {};
    // A directory made just now may have lost owner bits to the umask.
    if (created) ::fchmod(directory, kUserOnly);
    const bool userOnly = isPrivate(directory);
    ::close(directory);
    return userOnly ? path : QByteArray();
}

QByteArray privateRuntimeDirectory()
{
    const QByteArray session = qgetenv(kVariable);
    if (!session.isEmpty() && isPrivateDirectory(session)) return session;
    return ownPrivateDirectory();
}

bool provideRuntimeDirectory()
{
    if (!qEnvironmentVariableIsEmpty(kVariable)) return true;
    const QByteArray path = ownPrivateDirectory();
    if (path.isEmpty()) return false;
    qputenv(kVariable, path);
    return true;
}
