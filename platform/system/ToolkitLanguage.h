// The language of the toolkit's own texts: the buttons, labels and context menus of its dialogs (the file and folder
// dialogs, the standard edit menus) follow the program's language instead of the toolkit's English.
#pragma once

#include <string>

namespace platform {

// Installs the toolkit's translations for the language (an ISO 639 code such as "ko") from the distribution's
// translations folder, in place of any loaded before; false when that folder has none for it, and the texts stay as
// they were. An empty language goes back to the toolkit's own English.
bool LoadToolkitTranslations(const std::wstring& language);

}  // namespace platform
