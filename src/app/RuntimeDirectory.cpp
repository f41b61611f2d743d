#include "app/RuntimeDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <cerrno>

namespace {

constexpr char kVariable[] = "XDG_RUNTIME_DIR";
constexpr mode_t kUserOnly = 0700;

}  // namespace

bool provideRuntimeDirectory()
{
    if (!qEnvironmentVariableIsEmpty(kVariable)) return true;

    const QByteArray path = QFile::encodeName(
        QDir(QDir::tempPath()).filePath(QStringLiteral("telquin-runtime-%1").arg(::getuid())));
    const bool created = ::mkdir(path.constData(), kUserOnly) == 0;
    if (!created && errno != EEXIST) return false;

    // Checked through a descriptor of the directory itself, so that nothing can be swapped in
    // between the check and the use; O_NOFOLLOW refuses a symbolic link in its place.
    const int directory = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory < 0) return false;
    // A directory made just now may have lost owner bits to the umask.
    if (created) ::fchmod(directory, kUserOnly);
    struct stat status {};
    const bool userOnly = ::fstat(directory, &status) == 0 && S_ISDIR(status.st_mode) &&
                          status.st_uid == ::getuid() && (status.st_mode & 07777) == kUserOnly;
    ::close(directory);
    if (!userOnly) return false;

    qputenv(kVariable, path);
    return true;
}
