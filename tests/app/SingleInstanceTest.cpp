#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>

#include "app/QtSingleApplication.h"
#include "support/ToolProcess.h"

namespace {

using support::ToolProcess;
using support::ToolRun;

// This test process is the running instance; the tool started next to it is the second one.
TEST(SingleInstance, ASecondToolBringsTheRunningWindowToTheFrontAndLeavesQuietly)
{
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    qputenv("TMPDIR", shared.path().toLocal8Bit());

    int argc = 1;
    char name[] = "single_instance_test";
    char* argv[] = {name, nullptr};
    QtSingleApplication app(QStringLiteral("QVR Telquin Tool"), argc, argv, true);
    EXPECT_FALSE(app.sendMessage(QStringLiteral("anyone?"), 1000)) << "nobody runs yet";
    app.initialize(true);

    QWidget window;
    app.setActivationWindow(&window);
    QStringList received;
    QObject::connect(&app, &QtSingleApplication::messageReceived, [&](const QString& m) { received << m; });

    const ToolProcess tool(shared.path());
    for (const QStringList& toolArguments : {QStringList{}, QStringList{QStringLiteral("-all")}}) {
        SCOPED_TRACE(qPrintable(toolArguments.join(QLatin1Char(' '))));
        window.showMinimized();
        ASSERT_TRUE(window.windowState() & Qt::WindowMinimized);

        const ToolRun second = tool.run(QStringList{QStringLiteral("--")} << toolArguments);
        EXPECT_FALSE(second.crashed);
        EXPECT_EQ(second.exitCode, 0);
        EXPECT_EQ(second.out, QByteArray());
        EXPECT_EQ(second.err, QByteArray());
        EXPECT_FALSE(window.windowState() & Qt::WindowMinimized) << "the running window came to the front";
    }
    EXPECT_EQ(received, QStringList({QStringLiteral("SingleInstance"), QStringLiteral("SingleInstance")}));

    // A tool with a temporary directory of its own does not meet this instance.
    window.showMinimized();
    const ToolRun elsewhere = ToolProcess().run({QStringLiteral("--"), QStringLiteral("-all")});
    EXPECT_EQ(elsewhere.exitCode, 0);
    EXPECT_EQ(received.size(), 2);
    EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);

    // A running instance that never gets to its event loop has not received the message,
    // however far the bytes travelled.
    EXPECT_FALSE(app.sendMessage(QStringLiteral("unheard"), 300));
}

}  // namespace
