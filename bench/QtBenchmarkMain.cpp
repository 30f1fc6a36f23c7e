#include <QApplication>

#include <benchmark/benchmark.h>

// Every benchmark program runs with a Qt application object, as the product does; windows
// it makes stay off the screen unless a platform is named.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
