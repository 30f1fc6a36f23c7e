#pragma once

#include <QUrl>

// Where updates may come from. The feed, which the user's settings name: a file, https, or plain
// http only on this machine (a feed served to tests).
bool isAllowedFeedAddress(const QUrl &url);
// A download, and any redirect, which a feed or a server names: https, or plain http only on
// this machine; never a file, which could be anything (a pipe that never answers, a device).
bool isAllowedDownloadAddress(const QUrl &url);
