#pragma once

// Internal to Platform/: the clipboard reader's names for what it asks an owner for.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <xcb/xcb.h>

#include <optional>
#include <span>

namespace platform {

// The atoms the clipboard reader uses on its connection, and the targets among them: the MIME
// format each target stands for, which replies fit it, and how a text reply decodes.
class X11ClipboardTargets {
public:
    // A reply as it arrived: its bytes, type and item size.
    struct Property {
        QByteArray bytes;
        xcb_atom_t type = XCB_NONE;
        uint8_t format = 0;
    };

    // Plain-text targets, best first: UTF-8 forms, then Latin-1, then the polymorphic ones.
    static std::span<const char* const> textTargets();
    // Every other target capture reads; the target name is the MIME name.
    static const QStringList& otherFormats();

    // Interns every atom the reader uses, targets and its own properties; false when the server
    // does not answer.
    bool intern(xcb_connection_t* c);

    xcb_atom_t atom(const QByteArray& name) const { return atoms_.value(name, XCB_NONE); }
    xcb_atom_t atom(const QString& name) const { return atom(name.toLatin1()); }
    QByteArray name(xcb_atom_t atom) const { return atoms_.key(atom); }
    // The MIME name of a known target (text targets → text/plain), else empty.
    QString format(xcb_atom_t target) const { return formatOf_.value(target); }

    // A data reply fits its target when it has 8-bit items and the target's own type, or, for
    // text-like targets, one of the text types.
    bool fits(const Property& reply, xcb_atom_t target) const;
    bool isUtf8(const Property& reply) const;
    // The text of a text reply; nullopt for a type that is no text (INTEGER, ATOM, …).
    std::optional<QString> decodeText(const Property& reply) const;

private:
    QHash<QByteArray, xcb_atom_t> atoms_;
    QHash<xcb_atom_t, QString> formatOf_;
};

} // namespace platform
