#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "app/EntryPoint.h"
#include "gui/AppEngine.h"
#include "gui/ModalAnswer.h"
#include "support/OnMachine.h"
#include "support/Presets.h"

// The window face run in this process through the entry point, the user played by a timer that
// starts with the application object.
namespace {

using support::ModalAnswer;

// What the user did and saw; the timer's steps fill it in.
struct Session {
    QString title;
    bool keptAfterNo = false;
    int questions = 0;
};

Session* session = nullptr;

// Once the window shows: close it and answer No, then close it and answer Yes.
void playUser()
{
    if (!session || !QCoreApplication::instance()) return;
    auto* poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [poll] {
        AppEngine* window = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<AppEngine*>(widget); candidate && candidate->isVisible())
                window = candidate;
        if (!window) return;
        poll->stop();
        session->title = window->windowTitle();
        {
            ModalAnswer no(QMessageBox::No);
            window->close();
            session->keptAfterNo = window->isVisible();
            session->questions += no.count();
        }
        ModalAnswer yes(QMessageBox::Yes);
        window->close();
        session->questions += yes.count();
    });
    poll->start(10);
}

TEST(WindowFace, CloseQuestionNoKeepsTheWindowYesEndsTheToolWithZero)
{
    QTemporaryDir tmp;
    QTemporaryDir runtime;
    QTemporaryDir work;
    ASSERT_TRUE(tmp.isValid() && runtime.isValid() && work.isValid());
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());

    Session seen;
    session = &seen;
    qAddPreRoutine(playUser);
    int code = -2;
    {
        support::OnMachine machine(presets::defaultMachine());
        std::string program = "telquin";
        std::vector<char*> argv{program.data(), nullptr};
        code = telquinMain(1, argv.data());
    }
    session = nullptr;
    QDir::setCurrent(previous);

    EXPECT_EQ(code, 0);
    EXPECT_EQ(seen.title, "QVR Telquin ") << "the set-up's title and one blank";
    EXPECT_TRUE(seen.keptAfterNo);
    EXPECT_EQ(seen.questions, 2);
}

}  // namespace
