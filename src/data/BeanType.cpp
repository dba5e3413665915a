/*
 * Looks up property setters by exact name and converts cell text to 32-bit integers. ParseInt32
 * trims spaces by moving two offsets over the text, then accepts it only if the conversion uses up
 * all that is left.
 */
#include "data/BeanType.h"

#include <charconv>
#include <stdexcept>

namespace ExcelParser {

const BeanType::Setter* BeanType::FindSetter(const std::string& property) const {
    auto it = setters_.find(property);
    return it == setters_.end() ? nullptr : &it->second;
}

int32_t BeanType::ParseInt32(const std::string& cell) {
    size_t begin = 0;
    size_t end = cell.size();
    while (begin < end && cell[begin] == ' ') ++begin;
    while (end > begin && cell[end - 1] == ' ') --end;
    // from_chars does not accept a leading plus, so it is stepped over here.
    const bool plus = begin < end && cell[begin] == '+';
    if (plus) ++begin;
    int32_t value = 0;
    const char* first = cell.data() + begin;
    const char* last = cell.data() + end;
    // from_chars takes a minus sign itself; a second sign after a plus ("+-5") is refused here.
    if (first == last || (plus && (*first == '-' || *first == '+')))
        throw std::invalid_argument("\"" + cell + "\" is not an integer");
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec == std::errc::result_out_of_range)
        throw std::invalid_argument("\"" + cell + "\" is out of the 32-bit integer range");
    // Stopping early counts as failure too: "12a" converts to 12 but leaves ptr at the "a".
    if (ec != std::errc() || ptr != last) throw std::invalid_argument("\"" + cell + "\" is not an integer");
    return value;
}

}  // namespace ExcelParser
