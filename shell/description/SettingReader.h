#pragma once

#include "shell/description/Description.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <climits>

namespace shell {

// Reads the settings of one object of a description, each checked for the
// kind of value it takes, and reports any setting that nothing read as
// unknown for the object's kind.
class SettingReader
{
public:
    SettingReader(const QString &resource, const Node &node) : m_resource(resource), m_node(node) {}

    const Setting *find(const QString &key)
    {
        for (const Setting &s : m_node.settings) {
            if (s.key == key) {
                m_used.insert(key);
                return &s;
            }
        }
        return nullptr;
    }

    [[noreturn]] void fail(const Setting &s, const QString &message) const
    {
        throw LoadError(m_resource, s.value.line, m_node.name + QLatin1Char('.') + s.key, message);
    }

    int integer(const QString &key, int fallback, int min = INT_MIN, int max = INT_MAX)
    {
        const Setting *s = find(key);
        if (!s)
            return fallback;
        if (s->value.kind != Value::Integer)
            fail(*s, QStringLiteral("expected a whole number"));
        if (s->value.integer < min || s->value.integer > max)
            fail(*s, QStringLiteral("%1 is out of range %2 to %3").arg(s->value.integer).arg(min).arg(max));
        return s->value.integer;
    }

    QString string(const QString &key, const QString &fallback = QString())
    {
        const Setting *s = find(key);
        if (!s)
            return fallback;
        if (s->value.kind != Value::String)
            fail(*s, QStringLiteral("expected a \"string\""));
        return s->value.text;
    }

    QString choice(const QString &key, const QStringList &allowed, const QString &fallback)
    {
        const Setting *s = find(key);
        if (!s)
            return fallback;
        if (s->value.kind != Value::Identifier || !allowed.contains(s->value.text))
            fail(*s, QStringLiteral("expected one of %1").arg(allowed.join(QStringLiteral(", "))));
        return s->value.text;
    }

    bool boolean(const QString &key, bool fallback)
    {
        return choice(key, {QStringLiteral("false"), QStringLiteral("true")},
                      fallback ? QStringLiteral("true") : QStringLiteral("false"))
            == QLatin1String("true");
    }

    QStringList set(const QString &key, const QStringList &allowed)
    {
        const Setting *s = find(key);
        if (!s)
            return {};
        if (s->value.kind != Value::Set)
            fail(*s, QStringLiteral("expected a [set]"));
        for (const QString &member : s->value.set)
            if (!allowed.contains(member))
                fail(*s, QStringLiteral("'%1' is not one of %2").arg(member, allowed.join(QStringLiteral(", "))));
        return s->value.set;
    }

    // A name of something else: a component or a handler.
    const Setting *reference(const QString &key)
    {
        const Setting *s = find(key);
        if (s && s->value.kind != Value::Identifier)
            fail(*s, QStringLiteral("expected a name"));
        return s;
    }

    void finish(const QString &kind) const
    {
        for (const Setting &s : m_node.settings)
            if (!m_used.contains(s.key))
                fail(s, QStringLiteral("unknown setting for %1").arg(kind));
    }

private:
    QString m_resource;
    const Node &m_node;
    QSet<QString> m_used;
};

} // namespace shell
