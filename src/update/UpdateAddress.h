#pragma once

#include <QUrl>

// Where updates may come from: files, https, and plain http only on this machine (a feed
// served to tests). Feeds, downloads and their redirects all keep to it.
bool isAllowedUpdateAddress(const QUrl &url);
