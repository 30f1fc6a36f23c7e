/*
 * Turns the window manager's JSON answers and events into plain workspace and window values,
 * keeping no state between calls. Each public function parses its bytes through one helper and
 * checks the top-level shape it needs. The tree is read by two recursions: the outer one goes down
 * to the workspaces, and the inner one gathers the views below each of them, stamping them with
 * that workspace. Missing fields fall back to defaults instead of failing the whole answer.
 */
#include "desktops/i3ipc/I3Tree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Both window managers keep the scratchpad on an output of their own by this name.
const QString internalOutput = QStringLiteral("__i3");

std::optional<QJsonDocument> parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

quint64 id(const QJsonValue &value)
{
    // toInteger keeps all 64 bits, where going through a double would round ids above 2^53; a
    // missing id becomes 0.
    return quint64(value.toInteger());
}

I3Workspace workspaceFrom(const QJsonObject &node)
{
    // The same keys serve a GET_WORKSPACES entry, a workspace node of the tree and the current
    // field of an event. Without a num the result is -1.
    return {node.value(u"num").toInteger(-1), node.value(u"name").toString(),
            node.value(u"focused").toBool(), id(node.value(u"id"))};
}

QRectF rectFrom(const QJsonObject &rect)
{
    return QRectF(rect.value(u"x").toDouble(), rect.value(u"y").toDouble(), rect.value(u"width").toDouble(),
                  rect.value(u"height").toDouble());
}

// A view: sway marks them with their shell, i3 with the X11 window they hold.
bool isView(const QJsonObject &node)
{
    // The type of window is tested, not its presence, because containers that hold no X11 window
    // carry the key with a null value.
    return node.contains(u"shell") || node.value(u"window").isDouble();
}

void collectViews(const QJsonObject &node, const I3Workspace &workspace, QList<I3Window> &windows)
{
    // A view ends the descent; only containers that are not views are searched further.
    if (isView(node)) {
        const QJsonObject properties = node.value(u"window_properties").toObject();
        I3Window window;
        window.conID = id(node.value(u"id"));
        // Left unset for a null or missing window, so a native Wayland view is not mistaken for
        // X11 window 0.
        if (node.value(u"window").isDouble())
            window.x11Window = quint32(node.value(u"window").toInteger());
        window.pid = qint32(node.value(u"pid").toInteger());
        window.appID = node.value(u"app_id").toString();
        window.instance = properties.value(u"instance").toString();
        window.className = properties.value(u"class").toString();
        window.title = node.value(u"name").toString();
        window.bounds = rectFrom(node.value(u"rect").toObject());
        window.workspace = workspace;
        window.sticky = node.value(u"sticky").toBool();
        windows.append(window);
        return;
    }
    // Floating containers sit in a list of their own, and leaving it out would lose every floating
    // window. Tiled ones come first at each level.
    for (const char16_t *children : {u"nodes", u"floating_nodes"}) {
        for (const QJsonValue &child : node.value(children).toArray())
            collectViews(child.toObject(), workspace, windows);
    }
}

// Views are gathered only beneath a workspace. A dock under an output's dock area is walked past
// without being added, since no node on its path has the type workspace.
void collectWorkspaces(const QJsonObject &node, QList<I3Window> &windows)
{
    const QString type = node.value(u"type").toString();
    // Leaving here drops the scratchpad's workspace with all its hidden windows.
    if (type == u"output" && node.value(u"name").toString() == internalOutput)
        return;
    if (type == u"workspace") {
        collectViews(node, workspaceFrom(node), windows);
        return;
    }
    // Outputs hold their workspaces in a content container on i3, directly on sway.
    for (const QJsonValue &child : node.value(u"nodes").toArray())
        collectWorkspaces(child.toObject(), windows);
}

} // namespace

namespace I3Tree {

std::optional<QList<I3Workspace>> workspaces(const QByteArray &json)
{
    const auto document = parse(json);
    // Malformed JSON or another top-level type gives none, while an empty array gives an empty
    // list.
    if (!document || !document->isArray())
        return std::nullopt;
    QList<I3Workspace> list;
    for (const QJsonValue &value : document->array())
        list.append(workspaceFrom(value.toObject()));
    return list;
}

std::optional<QList<I3Window>> windows(const QByteArray &json)
{
    const auto document = parse(json);
    if (!document || !document->isObject())
        return std::nullopt;
    QList<I3Window> list;
    collectWorkspaces(document->object(), list);
    return list;
}

QString eventChange(const QByteArray &json)
{
    const auto document = parse(json);
    // An answer that is no object, or has no change field, reads as an empty string, the same as
    // unreadable JSON.
    return document ? document->object().value(u"change").toString() : QString();
}

std::optional<I3Workspace> eventWorkspace(const QByteArray &json)
{
    const auto document = parse(json);
    // A null or missing current gives none here, instead of a workspace made up of defaults.
    if (!document || !document->object().value(u"current").isObject())
        return std::nullopt;
    return workspaceFrom(document->object().value(u"current").toObject());
}

bool commandsSucceeded(const QByteArray &json)
{
    const auto document = parse(json);
    // An empty array counts as failure, because it confirms no command.
    if (!document || !document->isArray() || document->array().isEmpty())
        return false;
    for (const QJsonValue &result : document->array()) {
        // One failed command fails the whole answer, and so does a result without a success field.
        if (!result.toObject().value(u"success").toBool())
            return false;
    }
    return true;
}

bool isSway(const QByteArray &json)
{
    const auto document = parse(json);
    if (!document)
        return false;
    // An answer without a variant field, such as i3's, compares as an empty string and gives
    // false.
    return document->object().value(u"variant").toString() == u"sway";
}

} // namespace I3Tree
