#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <variant>

// An accessibility element: an opaque handle that compares by identity. The platform hands
// out the same handle for the same element; 0 is no element.
class AXElement {
public:
    AXElement() = default;
    explicit AXElement(quint64 handle) : m_handle(handle) {}

    quint64 handle() const { return m_handle; }
    bool isNull() const { return m_handle == 0; }
    explicit operator bool() const { return m_handle != 0; }
    friend bool operator==(AXElement, AXElement) = default;

private:
    quint64 m_handle = 0;
};

inline size_t qHash(AXElement element, size_t seed = 0) { return qHash(element.handle(), seed); }

// Result codes of accessibility calls.
namespace AXCode {
constexpr int success = 0;
constexpr int failure = -25200;
constexpr int illegalArgument = -25201;
constexpr int invalidElement = -25202;
constexpr int cannotComplete = -25204;
constexpr int attributeUnsupported = -25205;
constexpr int actionUnsupported = -25206;
constexpr int apiDisabled = -25211;
constexpr int noValue = -25212;
} // namespace AXCode

// A typed attribute value. A reader that wants one type treats every other type as absent.
using AXValue = std::variant<std::monostate, QString, bool, double, QPointF, QSizeF, AXElement,
                             QList<AXElement>>;

struct AXResult {
    int code = AXCode::noValue;
    AXValue value;

    bool ok() const { return code == AXCode::success; }
    template <typename T> std::optional<T> as() const
    {
        if (!ok())
            return std::nullopt;
        if (const T *v = std::get_if<T>(&value))
            return *v;
        return std::nullopt;
    }
};

struct AXWindowIDResult {
    int code = AXCode::failure;
    quint32 windowID = 0;

    // A failed call and id 0 both mean no window.
    std::optional<quint32> id() const
    {
        return code == AXCode::success && windowID != 0 ? std::optional(windowID) : std::nullopt;
    }
};

// Attribute, action and role names used by the product.
namespace AX {
inline const QString windows = QStringLiteral("AXWindows");
inline const QString children = QStringLiteral("AXChildren");
inline const QString role = QStringLiteral("AXRole");
inline const QString subrole = QStringLiteral("AXSubrole");
inline const QString title = QStringLiteral("AXTitle");
inline const QString identifier = QStringLiteral("AXIdentifier");
inline const QString document = QStringLiteral("AXDocument");
inline const QString window = QStringLiteral("AXWindow");
inline const QString position = QStringLiteral("AXPosition");
inline const QString size = QStringLiteral("AXSize");
inline const QString frontmost = QStringLiteral("AXFrontmost");
inline const QString raise = QStringLiteral("AXRaise");
inline const QString press = QStringLiteral("AXPress");
inline const QString windowRole = QStringLiteral("AXWindow");
inline const QString standardWindow = QStringLiteral("AXStandardWindow");
} // namespace AX

// The 20-byte token that names an element of another process, little-endian:
// pid (32 bits), 0 (32 bits), 0x636F636F (32 bits), element id (64 bits).
QByteArray remoteElementToken(qint32 pid, quint64 elementID);

struct RemoteElementID {
    qint32 pid = 0;
    quint64 elementID = 0;
};
// Reads a token back; none when it is not 20 bytes or lacks the marker.
std::optional<RemoteElementID> parseRemoteElementToken(const QByteArray &token);
