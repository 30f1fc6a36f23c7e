#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <limits>
#include <optional>

namespace sim {

// Reads typed values out of JSON objects and keeps the first problem it meets, with the
// path of the offending value ("windows[2].title: expected text, found a number").
// A missing key leaves the target untouched; a value of the wrong type is a problem.
class JsonReader {
public:
    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    void fail(const QString &path, const QString &expected, const QJsonValue &found);

    void text(const QJsonObject &object, const QString &key, const QString &path, QString &out);
    void text(const QJsonObject &object, const QString &key, const QString &path,
              std::optional<QString> &out);
    void flag(const QJsonObject &object, const QString &key, const QString &path, bool &out);
    void integer(const QJsonObject &object, const QString &key, const QString &path, qint64 &out);
    // An integer from -limit to limit.
    void integer(const QJsonObject &object, const QString &key, const QString &path, qint64 &out,
                 qint64 limit);
    // Non-negative integers within the range of T.
    template <typename T>
    void count(const QJsonObject &object, const QString &key, const QString &path, T &out)
    {
        if (auto value = countValue(object.value(key), join(path, key), maxOf<T>()))
            out = T(*value);
    }
    void rect(const QJsonObject &object, const QString &key, const QString &path, QRectF &out);
    void textList(const QJsonObject &object, const QString &key, const QString &path,
                  QStringList &out);
    // Absent: empty. Entries are checked by the caller.
    QJsonArray list(const QJsonObject &object, const QString &key, const QString &path);
    // An entry of a list that must be an object.
    QJsonObject entry(const QJsonArray &list, qsizetype index, const QString &path);
    QJsonObject object(const QJsonObject &object, const QString &key, const QString &path);

    std::optional<quint64> countValue(const QJsonValue &value, const QString &path,
                                      quint64 max = std::numeric_limits<qint64>::max());

    static QString join(const QString &path, const QString &key)
    {
        return path.isEmpty() ? key : path + u'.' + key;
    }
    static QString at(const QString &path, qsizetype index)
    {
        return path + u'[' + QString::number(index) + u']';
    }

private:
    template <typename T> static quint64 maxOf() { return quint64(std::numeric_limits<T>::max()); }
    QString m_error;
};

// JSON to preference-style values: integral numbers become qint64, others double.
QVariant jsonToVariant(const QJsonValue &value);

} // namespace sim
