#include "batch_print/ui/core/copies_rules.h"

#include "batch_print/list/core/integer_text.h"

namespace batch_print {

CountCheck check_copies_field(std::u16string& field) {
    if (field.empty()) field = u"1";
    const int count = to_int32(field);
    if (count < 0) return {false, count, std::u16string(kNegativeCountMessage)};
    if (count > kMaxCopies) return {false, count, std::u16string(kTooManyCopiesMessage)};
    return {true, count, {}};
}

bool copies_key_allowed(char16_t typed) { return typed == 8 || (typed >= u'0' && typed <= u'9'); }

}  // namespace batch_print
