// Placeholder until the catalogue lands: every key comes back as itself.
#include "localisation/translator.h"

#include "text/gstringUtil.h"

namespace hostkit {

std::wstring translate(const char* key) {
    return key == nullptr ? std::wstring() : toWide(key, kAnsiCodePage);
}

}  // namespace hostkit
