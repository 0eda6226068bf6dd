#pragma once

// Text rules of the code tables: codes are upper case (the Latin letters of
// code page 874; Thai has no case) and compared blank-filled to the width of
// their field.

#include <string>
#include <string_view>

#include "platform/runtime/text.h"

namespace mp::xbase {
class Table;
}

namespace mp {

// `code` upper-cased and blank-filled (or cut) to the width of the table's
// CODE field: the key of an exact seek.
std::string codeKey(const xbase::Table* t, const std::string& code);
// Whether `code` fits the table's CODE field once its trailing blanks are off.
bool codeFits(const xbase::Table* t, const std::string& code);

}  // namespace mp
