// The baseline of bench_startup: a program that uses Qt Core only, reads its arguments and
// prints a help text, as a command-line tool does.
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QTextStream out(stdout);
    out << "usage: " << arguments.first() << " [--help]\n";
    return 0;
}
