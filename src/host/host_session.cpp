// The shared pieces of the host options.
#include "host/host_session.h"

#include <iconv.h>

#include "control/options.h"
#include "deffile/definition_reader.h"
#include "platform/dos_files.h"
#include "platform/drive_overlay.h"
#include "platform/machine.h"

namespace {

// Lets the host options call the program's own routines and survive a fatal end, and turns
// Shift-JIS text into UTF-8 for the terminal. host_session_start installs throw_end as the end
// hook, so a fatal end becomes a ProgramEnd exception; host_call_impl catches it and makes the
// message from the standard error record. The session must therefore be started before any
// host_call, host_read_pass included. For text, utf8_text cuts the input at control bytes and
// passes the runs between them to append_converted.
[[noreturn]] void throw_end(const ProgramEnd& end) { throw end; }

void append_picture(std::string& out, unsigned char byte) {
    // Takes control bytes only: 0x0D becomes U+240D, which the next lines write as the UTF-8 bytes
    // E2 90 8D. 0x7F lies outside that row and has its own picture.
    const char32_t picture = byte == 0x7F ? U'\u2421' : U'\u2400' + byte;
    out += static_cast<char>(0xE0 | (picture >> 12));
    out += static_cast<char>(0x80 | ((picture >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (picture & 0x3F));
}

void append_hex(std::string& out, unsigned char byte) {
    const char* digits = "0123456789ABCDEF";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 15];
}

// One run of printable Shift-JIS through iconv; a byte it refuses as \xNN.
void append_converted(std::string& out, const std::string& run) {
    // Opened at the first call and kept for the life of the process. If it cannot be opened, every
    // byte comes out as \xNN, plain letters too.
    static iconv_t converter = iconv_open("UTF-8", "CP932");
    std::size_t i = 0;
    while (i < run.size()) {
        if (converter == reinterpret_cast<iconv_t>(-1)) {
            append_hex(out, static_cast<unsigned char>(run[i++]));
            continue;
        }
        char buffer[1024];
        char* in = const_cast<char*>(run.data() + i);
        std::size_t in_left = run.size() - i;
        char* dst = buffer;
        std::size_t out_left = sizeof buffer;
        // Puts the converter back to its initial state, so a failed round leaves nothing behind
        // for the next.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        const std::size_t result = iconv(converter, &in, &in_left, &dst, &out_left);
        // Kept even when iconv reports an error: what it converted before stopping is good output.
        out.append(buffer, sizeof buffer - out_left);
        const std::size_t used = run.size() - i - in_left;
        i += used;
        // A full buffer or a bad byte after good ones still makes progress, and the loop goes on
        // from there. Only a round that used nothing has a refused byte in front; writing it as
        // hex moves i on, so the loop ends.
        if (result == static_cast<std::size_t>(-1) && used == 0 && i < run.size())
            append_hex(out, static_cast<unsigned char>(run[i++]));
    }
}

}  // namespace

DosCommandLine::DosCommandLine(const std::vector<std::string>& dos_words) {
    words.push_back(machine.program_path);
    words.insert(words.end(), dos_words.begin(), dos_words.end());
    // The pointers lead into words, so words must be complete first: a later push_back could move
    // the strings.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
}

void host_session_start(bool hold_writes) {
    machine.hooks.end = throw_end;
    machine.run_commands = false;
    if (hold_writes) overlay_start();
}

std::string host_message(const std::string& shift_jis) {
    std::string text = utf8_text(shift_jis);
    while (!text.empty() && text.front() == '\n') text.erase(0, 1);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

bool host_call_impl(void (*step)(void*), void* context, std::string& fatal) {
    // Cleared so that the message holds only what this step reports.
    machine.standard_error_record.clear();
    try {
        step(context);
    } catch (const ProgramEnd&) {
        fatal = host_message(machine.standard_error_record);
        return false;
    }
    return true;
}

bool host_read_pass(const std::vector<std::string>& dos_words, std::int16_t& slot_count, std::string& fatal) {
    // Lives until host_call returns, so the argv pointers stay valid while the options are read.
    DosCommandLine line(dos_words);
    return host_call(
        [&] {
            // Options come first, since /D decides where the definition file is looked for.
            read_options(line.argc(), line.argv.data());
            slot_count = read_definitions();
        },
        fatal);
}

std::string utf8_text(const std::string& shift_jis, bool show_controls) {
    std::string out, run;
    for (char c : shift_jis) {
        const auto byte = static_cast<unsigned char>(c);
        // No second byte of a Shift-JIS character lies in this range, so a cut here never splits a
        // character.
        if (byte < 0x20 || byte == 0x7F) {
            append_converted(out, run);
            run.clear();
            // "A\tB\r\n" keeps its tab and LF and loses the CR; with show_controls, tab and CR
            // become pictures and only the LF stays raw.
            if (byte == '\n' || (!show_controls && byte == '\t'))
                out += c;
            else if (show_controls)
                append_picture(out, byte);
        } else {
            run += c;
        }
    }
    append_converted(out, run);
    return out;
}

std::string full_dos_path(const std::string& dos_path) {
    if (dos_path.size() >= 2 && dos_path[1] == ':') return dos_path;
    const std::string drive = std::string(1, static_cast<char>('A' + machine.drives.current)) + ":";
    // With drive 0 current, "X.DAT" and "\X.DAT" both give "A:\X.DAT".
    return drive + (!dos_path.empty() && (dos_path[0] == '\\' || dos_path[0] == '/') ? "" : "\\") + dos_path;
}
