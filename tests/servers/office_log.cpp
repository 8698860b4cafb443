/*
 * Turns log entries into text lines and back, and picks entries out of a parsed log for tests to
 * compare. Writing escapes the free-text fields, so a raw TAB or LF in a line is only ever a
 * separator; reading therefore splits on those characters first and unescapes each field
 * afterwards. The selecting functions work on the parsed entries and return copies, leaving the
 * given log unchanged.
 */
#include "office_log.h"

#include <cstdio>
#include <cstdlib>

namespace office_stand_ins {

std::string escape_field(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            // The backslash must be doubled too: C:\new is written C:\\new, whereas left single
            // its \n would be read back as a line feed.
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
    return out;
}

std::string unescape_field(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash that ends the text has nothing after it to decode, so it is kept as it
        // stands.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'n': out += '\n'; break;
            // Covers the doubled backslash, and for an unknown escape drops the backslash and
            // keeps the character.
            default: out += text[i];
        }
    }
    return out;
}

std::string format_log_line(const LogEntry& entry) {
    // Kind and result go out unescaped, so they must hold no TAB, LF or backslash; a TAB there
    // would shift every later field.
    std::string line = std::to_string(entry.pid) + '\t' + escape_field(entry.object) + '\t' + entry.kind + '\t' +
                       escape_field(entry.member) + '\t' + std::to_string(entry.lcid) + '\t' + entry.result;
    for (const std::string& argument : entry.arguments) line += '\t' + escape_field(argument);
    return line + '\n';
}

std::vector<LogEntry> parse_log(std::string_view text) {
    std::vector<LogEntry> entries;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // Without a closing LF, end is npos and substr takes all that remains, so an unfinished
        // last line is still parsed.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty()) continue;
        std::vector<std::string> fields;
        for (;;) {
            const size_t tab = line.find('\t');
            // Empty fields are kept: "a", TAB, TAB, "b" gives three fields, so an empty argument
            // holds its position.
            fields.push_back(unescape_field(line.substr(0, tab)));
            if (tab == std::string_view::npos) break;
            line.remove_prefix(tab + 1);
        }
        if (fields.size() < 6) continue;  // a line cut short by a killed process
        LogEntry entry;
        // strtoul gives 0 for text without a leading number instead of throwing.
        entry.pid = std::strtoul(fields[0].c_str(), nullptr, 10);
        entry.object = fields[1];
        entry.kind = fields[2];
        entry.member = fields[3];
        entry.lcid = std::strtoul(fields[4].c_str(), nullptr, 10);
        entry.result = fields[5];
        // With exactly six fields this range is empty, and the entry has no arguments.
        entry.arguments.assign(fields.begin() + 6, fields.end());
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string LogEntry::summary() const {
    std::string text = object + ' ' + kind + ' ' + member + '(';
    for (size_t i = 0; i < arguments.size(); ++i) text += (i ? ", " : "") + arguments[i];
    text += ')';
    if (!ok()) text += " -> " + result;
    return text;
}

std::ostream& operator<<(std::ostream& out, const LogEntry& entry) { return out << entry.summary(); }

std::vector<LogEntry> invocations(const std::vector<LogEntry>& entries, std::string_view object) {
    std::vector<LogEntry> selected;
    for (const LogEntry& entry : entries) {
        const bool invoke = entry.kind == "get" || entry.kind == "put" || entry.kind == "call";
        if (invoke && (object.empty() || entry.object == object)) selected.push_back(entry);
    }
    return selected;
}

std::vector<std::string> summaries(const std::vector<LogEntry>& entries) {
    std::vector<std::string> texts;
    for (const LogEntry& entry : entries) texts.push_back(entry.summary());
    return texts;
}

std::vector<LogEntry> entries_of(const std::vector<LogEntry>& entries, std::string_view kind, std::string_view member) {
    std::vector<LogEntry> selected;
    for (const LogEntry& entry : entries)
        if (entry.kind == kind && (member.empty() || entry.member == member)) selected.push_back(entry);
    return selected;
}

std::set<unsigned long> started_processes(const std::vector<LogEntry>& entries, std::string_view application) {
    std::set<unsigned long> processes;
    // The dot makes the whole application name match: "Word" becomes "Word.", which fits
    // Word.Application but not a longer first word. An empty prefix matches every object.
    const std::string prefix = application.empty() ? std::string() : std::string(application) + ".";
    for (const LogEntry& entry : entries)
        if (entry.kind == "start" && entry.object.rfind(prefix, 0) == 0) processes.insert(entry.pid);
    return processes;
}

}  // namespace office_stand_ins
