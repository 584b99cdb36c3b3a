/*
 * Answers access questions from the login level held in CycleState; the password box returns
 * nothing, so the level is read again after it.
 */
#include "cycle/logingates.h"

#include "core/wizardpara.h"
#include "cycle/cyclestate.h"

#include <utility>

LoginGates::LoginGates(CycleState& state, const WizardPara& para, std::function<void()> passwordBox)
    : s(state), p(para), passwordBox(std::move(passwordBox))
{
}

int LoginGates::CheckPassword()
{
    if (!p.is_psw_used)
        return 2;
    if (s.loginLevel > 0)
        return s.loginLevel;
    if (passwordBox)
        passwordBox();
    return s.loginLevel;
}

// Unlike CheckPassword this ignores is_psw_used, and level 1 still brings up the box.
bool LoginGates::CheckRoot()
{
    if (s.loginLevel == 2)
        return true;
    if (passwordBox)
        passwordBox();
    return s.loginLevel == 2;
}

void LoginGates::LowerForSettings()
{
    if (s.loginLevel == 2)
        s.loginLevel = p.is_psw_used ? 1 : 0;
}

void LoginGates::LogOut()
{
    s.loginLevel = 0;
}

bool HeartbeatLed(int runState, bool& phase)
{
    if (runState == 3) {
        // Left true, so the first tick after a stop gives off.
        phase = true;
        return true;
    }
    phase = !phase;
    return phase;
}
