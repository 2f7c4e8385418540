#include "fontsubstitutions.h"

#include "fixedtexts.h"

#include <QFont>

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

struct Substitution {
    QStringView font;
    QStringList faces;
};

// "MS Sans Serif" and "Tahoma" are plain sans faces, "Times New Roman" a serif
// (Liberation Serif shares its metrics) and "Verdana" a wide sans (DejaVu Sans
// comes from the same lineage of wide screen faces).
const Substitution *substitutionOf(QStringView fontName) {
    static const Substitution table[] = {
        {fixedtexts::fontNames[0], {u"Liberation Sans"_s, u"Arial"_s, u"DejaVu Sans"_s}},
        {fixedtexts::fontNames[1],
         {u"DejaVu Sans Condensed"_s, u"Liberation Sans"_s, u"DejaVu Sans"_s}},
        {fixedtexts::fontNames[2],
         {u"Liberation Serif"_s, u"Times"_s, u"DejaVu Serif"_s, u"Nimbus Roman"_s}},
        {fixedtexts::fontNames[3],
         {u"DejaVu Sans"_s, u"Bitstream Vera Sans"_s, u"Liberation Sans"_s}},
    };
    for (const Substitution &s : table) {
        if (s.font == fontName)
            return &s;
    }
    return nullptr;
}

} // namespace

QStringList fontSubstitutes(QStringView fontName) {
    const Substitution *s = substitutionOf(fontName);
    return s ? s->faces : QStringList();
}

void registerFontSubstitutions() {
    for (QStringView name : fixedtexts::fontNames)
        QFont::insertSubstitutions(name.toString(), fontSubstitutes(name));
}

} // namespace velmora
