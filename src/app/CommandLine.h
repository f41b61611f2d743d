#pragma once

#include <iostream>
#include <map>
#include <string>

class SystemInfoProvider;

// The console face: answers information items of the first processor on standard output, one
// option per item, or lists them all, lists the options, or explains them. Values come from the
// information provider; the face prints them and decodes nothing itself.
class CommandLine {
public:
    // Fetches the provider, which start-up made; prints to `out`.
    explicit CommandLine(std::ostream& out = std::cout);
    virtual ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // The arguments as the program received them, program name first. Answers the exit code,
    // always 0: an option not known is reported in the output, not by the exit code.
    int run(int argc, char* argv[]);

    struct Option;

private:
    struct Item {
        std::string label;  // empty when the option is not known
        std::string value;
    };

    // The label and value of one option, matched ignoring case.
    Item evaluate(const std::string& option) const;
    void printBanner();
    void printClosingLine();
    void printAllItems(bool brief);
    void printOptionList(bool brief);
    void printOptionHelp(const std::string& argument);
    void printItem(const std::string& argument, bool brief);

    std::ostream& out_;
    SystemInfoProvider* provider_;
    // By option name in byte order, which is the order of the listings.
    std::map<std::string, const Option*> options_;
};
