#include "updater/processes/core/process_name_match.h"

#include "common/utf.h"

namespace updater {

bool image_name_matches(std::u16string_view image_name, std::u16string_view name) {
    return text::ascii_upper(image_name).find(text::ascii_upper(name)) != std::u16string::npos;
}

}  // namespace updater
