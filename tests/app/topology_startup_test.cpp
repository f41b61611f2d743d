/*
 * Runs the simulator as a child process on a machine profile with missing cores and checks for
 * exit code 1 and the topology message on standard error.
 */
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Start-up refuses a machine whose packages report more cores than it has.
TEST(TopologyStartup, InvalidTopologyEndsStartUp)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", tmp.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(TELQUIN_SIM, {"--machine", TOPOLOGY_PROFILES "/cores-missing.json", "-all"});
    ASSERT_TRUE(tool.waitForFinished(60000)) << tool.errorString().toStdString();
    // An exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(tool.readAllStandardError().contains("Topology creation is failed. Exiting QVR Telquin."));
}

}  // namespace
