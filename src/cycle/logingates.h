#pragma once

#include <functional>

struct CycleState;
class WizardPara;

// Who may open the protected screens and actions. The password box is the one place
// that changes the login level (it writes it through the window link); the gates only
// run it and read the level it left.
class LoginGates {
public:
    // passwordBox runs the password box modally.
    LoginGates(CycleState& state, const WizardPara& para, std::function<void()> passwordBox);

    // 2 when passwords are off; the level when someone is logged in; otherwise the
    // level the password box leaves (0 = refused).
    int CheckPassword();
    // Whether the advanced level is given, asking for it when it is not.
    bool CheckRoot();
    // Opening the settings starts from a lowered level: an advanced login counts as
    // primary with passwords on, as nobody without, so the root pages ask again.
    void LowerForSettings();
    // Automatic log-out.
    void LogOut();

private:
    CycleState& s;
    const WizardPara& p;
    std::function<void()> passwordBox;
};

// The heartbeat lamp of one 1 s tick: on while stopped, else it alternates starting
// with off. phase is the lamp's last state, kept by the caller (true at start).
bool HeartbeatLed(int runState, bool& phase);
