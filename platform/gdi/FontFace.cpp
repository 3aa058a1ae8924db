#include "platform/gdi/FontFace.h"

#include <QtGui/private/qfontengine_p.h>
#include <QtGui/private/qrawfont_p.h>

namespace platform::detail {

bool IsFace(const QRawFont& font) {
    if (!font.isValid())
        return false;
    const QFontEngine* engine = QRawFontPrivate::get(font)->fontEngine;
    // The null test must precede both reads through the engine.
    return engine && engine->type() != QFontEngine::Box && !engine->fontDef.families.isEmpty();
}

}  // namespace platform::detail
