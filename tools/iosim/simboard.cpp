/*
 * Plays the I/O board's side of a serial line: request bytes go in, reply bytes come out, and text
 * commands change what the board does. Receive cuts the byte stream into requests, counts them and
 * passes each to Answer, which updates the output word and appends a reply according to the mode.
 * Command works on the same input word, output word, mode and counters, so a typed line affects
 * the next request answered. Output changes are queued until TakeOutputChanges collects them.
 */
#include "simboard.h"

#include "core/ioframes.h"

#include <cstdio>
#include <sstream>

namespace {

constexpr int kWordMask = 0x3FF;  // ten inputs, ten outputs

// Measurement values the board reports: block 1 and block 2, eight each.
unsigned int MeasurementValue(int block, int i)
{
    // Block 1 gives 1250 to 1257 and block 2 gives 2250 to 2257, so a value shows which block and
    // position it came from.
    return unsigned(block * 1000 + 250 + i);
}

void Append(std::vector<unsigned char>* out, const IOReplyFrame& f)
{
    out->insert(out->end(), f.begin(), f.end());
}

const char* kHelp[] = {
    "in <word>        set the input word (0x.., decimal or 0b..), bits 0..9",
    "set <n> <0|1>    set or clear input n",
    "out              show the output word the board holds",
    "silent           stop answering",
    "garbage          answer every request with garbage",
    "answer           answer normally again",
    "status           mode, words, request counts and garbage answers",
    "quit             end the board",
};

}  // namespace

// Takes an unsigned number from 0 to 0xFFFF; a sign, a space or a digit outside the base makes it
// fail, and *value is then left untouched.
bool ParseWord(const std::string& text, int* value)
{
    if (text.empty())
        return false;
    int base = 10;
    std::string digits = text;
    // A bare "0x" or "0b" stays decimal and fails at its letter, so a prefix without digits is not
    // read as 0.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        digits = text.substr(2);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B')) {
        base = 2;
        digits = text.substr(2);
    }
    long v = 0;
    for (char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0 || d >= base)
            return false;
        // "0x1F" gives 1, then 1 * 16 + 15 = 31. Checking the limit after each digit keeps v from
        // overflowing on long text.
        v = v * base + d;
        if (v > 0xFFFF)
            return false;
    }
    *value = int(v);
    return true;
}

std::string WordText(int word)
{
    char buf[16];
    // Pads to at least three hex digits, so 5 becomes "0x005".
    std::snprintf(buf, sizeof buf, "0x%03x", word & 0xFFFF);
    return buf;
}

std::vector<unsigned char> SimBoard::Receive(const unsigned char* data, int len)
{
    std::vector<unsigned char> out;
    pending.insert(pending.end(), data, data + len);
    size_t pos = 0;
    while (pending.size() - pos >= size_t(kRequestLen)) {
        int cmd = 0;
        int value = 0;
        if (!ParseRequest(pending.data() + pos, &cmd, &value)) {
            // No request starts here, so move on one byte only; a valid one may begin at the next
            // byte.
            ++pos;
            continue;
        }
        pos += kRequestLen;
        // Slot 0 gathers the commands outside 1 to 4, which keeps the index in range.
        ++requests[cmd >= 1 && cmd <= 4 ? cmd : 0];
        Answer(cmd, value, &out);
    }
    // An incomplete request at the end stays in pending and is completed by the next call.
    pending.erase(pending.begin(), pending.begin() + long(pos));
    return out;
}

void SimBoard::Answer(int cmd, int value, std::vector<unsigned char>* out)
{
    // Done before the mode is looked at, so a silent or garbage board still takes new outputs.
    // Repeating the held word queues nothing, and bits above 9 are dropped first.
    if (cmd == CmdSetOutputs && (value & kWordMask) != outputs) {
        outputs = value & kWordMask;
        output_changes.push_back(outputs);
    }
    if (mode == Mode::Silent)
        return;
    if (mode == Mode::Garbage) {
        ++garbage_answers;
        // Never the start byte, so nothing in it can be mistaken for a reply.
        for (int i = 0; i < kReplyLen; ++i) {
            // The seed carries over between answers, so successive garbage frames continue one
            // repeatable sequence.
            garbage_seed = garbage_seed * 1103515245u + 12345u;
            unsigned char b = static_cast<unsigned char>(garbage_seed >> 16);
            out->push_back(b == kFrameStart ? 0x00 : b);
        }
        return;
    }
    switch (cmd) {
    case CmdPollInputs:
        Append(out, BuildInputReply(inputs, outputs));
        break;
    case CmdMeasure1:
    case CmdMeasure2:
        for (int i = 0; i < 8; ++i)
            Append(out, BuildReply(cmd, MeasurementValue(cmd - 2, i)));
        break;
    // Setting the outputs gets no reply in normal mode.
    default:
        break;
    }
}

std::vector<int> SimBoard::TakeOutputChanges()
{
    std::vector<int> changes;
    // The swap empties the queue, so each change is handed out once.
    changes.swap(output_changes);
    return changes;
}

std::vector<std::string> SimBoard::Command(const std::string& line, bool* quit)
{
    std::istringstream in(line);
    std::string word;
    if (!(in >> word))
        return {};
    if (word == "in") {
        std::string arg;
        int v = 0;
        if (!(in >> arg) || !ParseWord(arg, &v))
            return {"error: in <word>"};
        inputs = v & kWordMask;
        return {"in " + WordText(inputs)};
    }
    if (word == "set") {
        int n = -1;
        int level = -1;
        if (!(in >> n >> level) || n < 0 || n > 9 || (level != 0 && level != 1))
            return {"error: set <0..9> <0|1>"};
        // With inputs 0x005, "set 1 1" gives 0x007 and "set 0 0" then gives 0x006.
        inputs = level ? (inputs | (1 << n)) : (inputs & ~(1 << n));
        return {"in " + WordText(inputs)};
    }
    if (word == "out")
        return {"out " + WordText(outputs)};
    if (word == "silent" || word == "garbage" || word == "answer") {
        mode = word == "silent" ? Mode::Silent : word == "garbage" ? Mode::Garbage : Mode::Answer;
        return {"mode " + word};
    }
    if (word == "status") {
        const char* m = mode == Mode::Silent ? "silent" : mode == Mode::Garbage ? "garbage" : "answer";
        std::ostringstream s;
        s << "status mode " << m << " in " << WordText(inputs) << " out " << WordText(outputs) << " polls "
          << requests[2] << " set " << requests[1] << " measure " << requests[3] << ' ' << requests[4]
          << " garbage " << garbage_answers;
        return {s.str()};
    }
    if (word == "quit") {
        *quit = true;
        return {"bye"};
    }
    if (word == "help")
        return {std::begin(kHelp), std::end(kHelp)};
    return {"error: unknown command " + word + " (help lists them)"};
}
