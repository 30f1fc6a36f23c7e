#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>

#include <utility>

// What a program of a test session finds in its environment, as name and value pairs; an
// empty value means the variable is not set.
using SessionVariables = QList<std::pair<QString, QString>>;

// The environment with the variables set, or removed where their value is empty.
QProcessEnvironment withVariables(QProcessEnvironment environment, const SessionVariables &variables);

// The same for this process, so that what it connects to and opens is the session's.
void joinSession(const SessionVariables &variables);
