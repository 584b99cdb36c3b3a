#include "support/settingsrig.h"

#include "camera/cameraglobals.h"
#include "core/wizardpara.h"
#include "core/wizardparafields.h"
#include "settings/wizardparawidget.h"

#include <QCoreApplication>

#include <cstring>

// The record is chosen anew at each call: a setter called before the screen hides logs the edit
// copy's value, the same setter afterwards the value in force. With no screen built it is the
// value in force.
const WizardPara& RecordingCameras::Settings() const
{
    return screen && screen->isVisible() ? *gpWParaBak : *gpWPara;
}

void RecordingCameras::SetExposeTime(int slot) { calls.push_back({"SetExposeTime", slot, Settings().expose_time[slot]}); }
void RecordingCameras::SetAdjustPlus(int slot) { calls.push_back({"SetAdjustPlus", slot, Settings().adjust_plus[slot]}); }
void RecordingCameras::SetSharp(int slot) { calls.push_back({"SetSharp", slot, Settings().sharp[slot]}); }
void RecordingCameras::SetContrast(int slot) { calls.push_back({"SetContrast", slot, Settings().contrast[slot]}); }
void RecordingCameras::SetGamma(int slot) { calls.push_back({"SetGamma", slot, Settings().gamma[slot]}); }
void RecordingCameras::SetHMirror(int slot)
{
    calls.push_back({"SetHMirror", slot, Settings().horizontal_mirror[slot]});
}
void RecordingCameras::SetVMirror(int slot)
{
    calls.push_back({"SetVMirror", slot, Settings().vertical_mirror[slot]});
}

void RecordingCameras::RestoreDefaultSettings(int slot)
{
    calls.push_back({"RestoreDefaultSettings", slot, 0});
    // Goes to the edit copy even when the screen is hidden, so a SetExposeTime that follows logs
    // defaultExposure while the screen is visible and the untouched in-force value otherwise.
    gpWParaBak->expose_time[slot] = defaultExposure;
    gpWParaBak->adjust_plus[slot] = defaultGain;
}

bool RecordingCameras::AutoExposeStart(int slot)
{
    ++autoStarts;
    calls.push_back({"AutoExposeStart", slot, 0});
    return autoExposure;
}

bool RecordingCameras::AutoExposeFinish(int slot, double* microseconds, int* gain)
{
    calls.push_back({"AutoExposeFinish", slot, 0});
    // On false both outputs stay as the caller left them.
    if (!autoExposure)
        return false;
    *microseconds = settledMicroseconds;
    *gain = settledGain;
    return true;
}

std::vector<RecordingCameras::Call> RecordingCameras::of(const QString& name) const
{
    std::vector<Call> out;
    for (const Call& c : calls) {
        if (c.name == name)
            out.push_back(c);
    }
    return out;
}

SettingsRig::SettingsRig(int screenWidth, int screenHeight, int language)
    : kit(screenWidth, screenHeight, language), savedInForce(gpWPara), savedEdit(gpWParaBak), savedCameras(numCamera)
{
    inForce = new WizardPara;
    edit = new WizardPara;
    // As loaded from a new panel's rows, with pictures the camera page's boxes can show
    // and a detecting function on.
    inForce->SetUnstoredValues();
    inForce->ApplyLoadRules();
    // Comes after ApplyLoadRules, so all eight slots hold 30 whatever the rules made of them.
    for (int s = 0; s < 8; ++s)
        inForce->expose_time[s] = 30;
    inForce->enable_defect_detect = 1;
    gpWPara = inForce;
    gpWParaBak = edit;
}

SettingsRig::~SettingsRig()
{
    // The screen goes while both records still exist; left to the member's own destruction it
    // would outlive them, as that runs after this body.
    screen.reset();
    gpWPara = savedInForce;
    gpWParaBak = savedEdit;
    numCamera = savedCameras;
    delete inForce;
    delete edit;
}

WizardParaWidget* SettingsRig::Build()
{
    screen = std::make_unique<WizardParaWidget>(nullptr, &host);
    host.cameras.screen = screen.get();
    return screen.get();
}

void SettingsRig::Open()
{
    *gpWParaBak = *gpWPara;
    screen->show();
    QCoreApplication::processEvents();
}

QStringList DifferingFields(const WizardPara& a, const WizardPara& b)
{
    QStringList out;
    for (const ParamField& f : WizardParaFields()) {
        if (f.global)
            continue;
        // Text counts up to its terminator or 100 bytes, so leftovers behind the terminator make
        // no difference; numeric fields are compared over all f.count values.
        const bool same = f.type == ParamType::Text ? std::strncmp(f.text(a), f.text(b), 100) == 0
                                                    : std::memcmp(f.ints(a), f.ints(b), sizeof(int) * f.count) == 0;
        if (!same)
            out << QString::fromLatin1(f.name);
    }
    return out;
}
