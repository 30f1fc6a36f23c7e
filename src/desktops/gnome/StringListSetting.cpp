/*
 * Reads and writes one string-list key through GSettings. Nothing is kept open between calls:
 * read() and write() each look the schema up again, and a missing schema or key ends the call
 * early with none or false. A write syncs, then reads the key back through a second opening, and
 * its result is that comparison.
 */
#include "desktops/gnome/StringListSetting.h"

#include "platform/linux/gio/Gio.h"

#include <vector>

namespace {

// The schema lookup hands over a reference, which this gives back at scope end; the default source
// above it is borrowed and must not be released.
struct SchemaUnref {
    void operator()(GSettingsSchema *schema) const { g_settings_schema_unref(schema); }
};

// The settings, when their schema is installed and has the key.
GOwned<GSettings> open(const QString &schema, const QString &key)
{
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    if (!source)
        return nullptr;
    const std::unique_ptr<GSettingsSchema, SchemaUnref> found(
        g_settings_schema_source_lookup(source, schema.toUtf8().constData(), TRUE));
    // Asking GSettings for a key the schema lacks ends the process, so the key is checked here.
    if (!found || !g_settings_schema_has_key(found.get(), key.toUtf8().constData()))
        return nullptr;
    return GOwned<GSettings>(g_settings_new_full(found.get(), nullptr, nullptr));
}

} // namespace

StringListSetting::StringListSetting(QString schema, QString key)
    : m_schema(std::move(schema))
    , m_key(std::move(key))
{
}

std::optional<QStringList> StringListSetting::read() const
{
    const GOwned<GSettings> settings = open(m_schema, m_key);
    if (!settings)
        return std::nullopt;
    gchar **values = g_settings_get_strv(settings.get(), m_key.toUtf8().constData());
    QStringList list;
    for (gchar **value = values; *value; ++value)
        list.append(fromUtf8(*value));
    g_strfreev(values);
    return list;
}

bool StringListSetting::write(const QStringList &values) const
{
    const GOwned<GSettings> settings = open(m_schema, m_key);
    if (!settings)
        return false;
    // These arrays own the UTF-8 text that the pointers in strings borrow, so they must outlive
    // the set call.
    std::vector<QByteArray> bytes;
    for (const QString &value : values)
        bytes.push_back(value.toUtf8());
    std::vector<const gchar *> strings;
    for (const QByteArray &value : bytes)
        strings.push_back(value.constData());
    strings.push_back(nullptr);
    if (!g_settings_set_strv(settings.get(), m_key.toUtf8().constData(), strings.data()))
        return false;
    g_settings_sync();
    // A write that could not be stored (no session bus to reach the settings service) is
    // dropped without a word: what reads back tells.
    return read() == values;
}
