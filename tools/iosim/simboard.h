#pragma once

#include <string>
#include <vector>

// The simulated I/O board's behaviour, free of any port: requests in, replies out.
//
// It answers a poll with the input word it was told and the output word it holds,
// takes the output word of a set-outputs request, and answers each measurement
// request with eight values. On request it goes silent (reads but never answers) or
// answers every request with garbage that never forms a reply.
class SimBoard {
public:
    enum class Mode { Answer, Silent, Garbage };

    // Bytes received from the link; returns the bytes to send back.
    std::vector<unsigned char> Receive(const unsigned char* data, int len);

    // One line of the operator's commands; returns the lines to print (each without
    // its newline). Sets *quit on "quit".
    std::vector<std::string> Command(const std::string& line, bool* quit);

    int Inputs() const { return inputs; }
    int Outputs() const { return outputs; }
    Mode CurrentMode() const { return mode; }
    // Output word changes since the last call, oldest first.
    std::vector<int> TakeOutputChanges();
    // Requests taken so far per command 1..4 (index 0 counts unknown commands).
    long Requests(int cmd) const { return cmd >= 0 && cmd < 5 ? requests[cmd] : 0; }
    // Requests answered with garbage so far.
    long GarbageAnswers() const { return garbage_answers; }

private:
    void Answer(int cmd, int value, std::vector<unsigned char>* out);

    std::vector<unsigned char> pending;
    std::vector<int> output_changes;
    int inputs = 0;
    int outputs = 0;
    Mode mode = Mode::Answer;
    unsigned int garbage_seed = 1;
    long requests[5] = {};
    long garbage_answers = 0;
};

// "0x1a3", "419" or "0b110100011" as an integer; false when it is none of these.
bool ParseWord(const std::string& text, int* value);
std::string WordText(int word);
