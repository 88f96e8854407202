// Entry point of the program's test programs that need a GUI application object (pixmaps,
// widgets): a QApplication on the offscreen platform, so no display is needed, and a private
// settings and run-time folder per process, so that no test touches the user's.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace {

// A fresh folder of mode 0700 named by the environment variable, or "" when none can be made.
std::string privateFolder(const char* variable)
{
    std::string path = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
    if (!mkdtemp(path.data()))
        return {};
    chmod(path.c_str(), 0700);
    setenv(variable, path.c_str(), 1);
    return path;
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Test discovery only lists the tests, outside the tests' environment: no application then.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string config = privateFolder("XDG_CONFIG_HOME");
    const std::string runtime = privateFolder("XDG_RUNTIME_DIR");
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    for (const std::string& folder : {config, runtime})
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    return result;
}
