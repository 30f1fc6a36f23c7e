/*
 * Applies a session's variables to an environment object or to this process; empty values remove a
 * variable, so that one inherited from the surrounding desktop does not reach the session's
 * programs.
 */
#include "support/SessionVariables.h"

QProcessEnvironment withVariables(QProcessEnvironment environment, const SessionVariables &variables)
{
    for (const auto &[name, value] : variables) {
        if (value.isEmpty())
            environment.remove(name);
        else
            environment.insert(name, value);
    }
    return environment;
}

void joinSession(const SessionVariables &variables)
{
    for (const auto &[name, value] : variables) {
        if (value.isEmpty())
            qunsetenv(name.toUtf8().constData());
        else
            qputenv(name.toUtf8().constData(), value.toUtf8());
    }
}
