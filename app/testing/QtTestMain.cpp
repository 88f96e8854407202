// GoogleTest main of the program's Qt tests: one QApplication on the offscreen platform, and a
// private settings and run-time folder per process so that no test touches the user's.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>

// Qt and fontconfig keep some allocations for the life of the process; leaks in the program's
// own code are still reported.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt6Core.so\n"
           "leak:libQt6Gui.so\n"
           "leak:libQt6Widgets.so\n"
           "leak:libQt6XcbQpa.so\n"
           "leak:libqoffscreen.so\n"
           "leak:libfontconfig.so\n";
}

namespace {

// A fresh folder of mode 0700 for an XDG variable, removed when the process ends.
std::string privateFolder(const char *variable)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return {};
    chmod(pattern.c_str(), 0700);
    setenv(variable, pattern.c_str(), 1);
    return pattern;
}

}  // namespace

int main(int argc, char **argv)
{
    // Test discovery lists the tests outside the tests' environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    const std::string config = privateFolder("XDG_CONFIG_HOME");
    const std::string runtime = privateFolder("XDG_RUNTIME_DIR");
    int result;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(config, ignored);
    std::filesystem::remove_all(runtime, ignored);
    return result;
}
