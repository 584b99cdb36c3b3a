// The main window's camera slots: built in slot order, counted, laid out and painted.
#include <algorithm>

#include <QPainter>

#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "camera/drawroiwidget.h"
#include "camera/liveview.h"
#include "camera/regiondrawing.h"
#include "cycle/cycleadapters.h"
#include "cycle/darorodava.h"

// Slots are built in ascending order, and each one's no-frame count is zeroed before its widget is
// constructed.
void DaRoRodava::BuildCameraSlots()
{
    for (int i = 0; i < 8; ++i) {
        state.noFrameSeconds[i] = 0;
        camera_widget[i] = new CammerWidget(this, i);
    }
    // Cleared only after the loop, so a disconnection raised while the slots were being built does
    // not reach the polling loop as a camera-check request.
    camera_disconnected = false;
    disconnected_slots = 0;
}

// The installed functions capture this and read the members at each call, so later changes show
// without linking again.
void DaRoRodava::LinkViews()
{
    LiveViewSeams::state = [this] {
        LiveViewState st;
        st.edit_stage = RegionEdit().edit_stage;
        st.draw_tool = RegionEdit().draw_tool;
        // Until the region editor is built, st.browser keeps its default.
        if (roi_widget)
            st.browser = roi_widget->Browser();
        const CycleState& c = state;
        st.show_camera = c.shownCamera;
        st.cur_stage = c.curStage;
        st.zoom = c.zoom;
        st.pan_x = c.panX;
        st.pan_y = c.panY;
        st.image_scale_x = c.viewScaleX;
        st.image_scale_y = c.viewScaleY;
        st.screen_scale_x = c.layoutScaleX;
        st.screen_scale_y = c.layoutScaleY;
        st.run_state = c.runState;
        st.display_state = c.displayState;
        st.cycle_phase = c.countdownState;
        st.recheck_on = c.recheckPending != 0;
        std::copy(std::begin(c.recheckCount), std::end(c.recheckCount), st.recheck_count);
        st.skip_mode = c.skipActive != 0;
        st.skip_count = c.skipCount;
        std::copy(std::begin(c.stageCountdown), std::end(c.stageCountdown), st.stage_remain);
        // Entries 0 to 7 belong to the stages; entry 8 carries the recheck countdown.
        st.stage_remain[8] = c.recheckCountdown;
        std::copy(std::begin(c.fps), std::end(c.fps), st.camera_fps);
        st.door_trigger = c.safetyDoorCycle != 0;
        if (cycle_timers) {
            // Timer ids must stay consecutive: stage 3 is looked up as TimerUp0 + 3.
            for (int k = 0; k < 8; ++k)
                st.stage_timer[k] = cycle_timers->IsActive(TimerUp0 + k);
            st.recheck_timer = cycle_timers->IsActive(TimerReCheck);
        }
        return st;
    };
    // Hands out the address of the live entry, not a copy; both indexes must lie within
    // imageState.
    LiveViewSeams::failState = [this](int camera, int stage) { return &state.imageState[camera][stage]; };
    LiveViewSeams::cavityNames = [this] { return cavity_names; };
}

// Must run before the window's members go, since the installed functions hold its pointer.
void DaRoRodava::UnlinkViews()
{
    LiveViewSeams::state = nullptr;
    LiveViewSeams::failState = nullptr;
    LiveViewSeams::cavityNames = nullptr;
}
