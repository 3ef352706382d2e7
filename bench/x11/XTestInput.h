#pragma once
// Input given to the X server as a device would give it (the XTEST
// extension), on a connection of its own: the program under measure gets the
// events from the server like any other input. The X libraries are loaded
// when the input is opened, so that the benchmarks build without their
// development files.
#include <memory>
#include <string>

class TXTestInput {
public:
    TXTestInput();
    ~TXTestInput();
    TXTestInput(const TXTestInput &) = delete;
    TXTestInput &operator=(const TXTestInput &) = delete;

    // Empty when the input is open; else why it is not.
    const std::string &Failure() const { return failure_; }
    void MovePointer(int screenX, int screenY);
    // `notches` turns of the wheel (down: away from the person is up), each a
    // press and release of its button; all sent in one write when `together`,
    // else each as soon as the one before it has been sent.
    void TurnWheel(bool down, int notches, bool together);
    // A press and release of the first button where the pointer is.
    void Click();
    // The first button pressed, or released, where the pointer is.
    void Button(bool press);
    // A press and release of the key of the X key symbol `keysym` (the
    // letters' are their lower-case ASCII codes), with Control held when `control`.
    void PressKey(unsigned long keysym, bool control = false);

private:
    struct TApi;
    std::unique_ptr<TApi> api_;
    void *display_ = nullptr;
    std::string failure_;
};
