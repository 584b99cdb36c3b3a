// Stage decision: a judged stage is decided as a whole, and the outputs, the alarm
// stop or the recovery, the result display, the result images and the counts follow.

#include "cycle/detectioncycle.h"

#include "core/appclock.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "cycle/cyclerules.h"
#include "vision/paramroi.h"

// Joins the cameras' verdicts on the current stage and acts on them in a fixed order. AlarmStop
// and Recovery change displayState, which the display step reads, so they come before it.
// ResultImages sets the image states that RaiseSaveFlags then consumes. Nothing happens while
// gFromTrain is set or for a stage outside 0..7.
void DetectionCycle::CheckNG()
{
    if (gFromTrain)
        return;
    const int sf = SystemFunction();
    const int stage = s.curStage;
    if (stage < 0 || stage > 7)
        return;
    const int cls = StageClass(sf, stage);
    const int cameras = CameraCount();

    // Collect the cameras' verdicts.
    bool anyNg = false;
    for (int c = 0; c < cameras; ++c) {
        // One camera that is not OK is enough to make the whole stage NG.
        if (io.cameras->CameraOk(c))
            continue;
        io.cameras->StartNgBlink(c);
        s.cameraOkInCycle[c] = 0;
        anyNg = true;
    }
    // Counts the NG decisions of this stage in a row: OK, NG, NG gives 0, 1, 2.
    // ProductPulseOutputs compares the count of stage 0 with its limit.
    gContinuousNg[stage] = anyNg ? gContinuousNg[stage] + 1 : 0;
    if (!anyNg && stage == 1 && p.ignore_thimble_num)
        s.ejectorPulseCount = 0;
    // The freshness test that follows needs one bit per camera: with three cameras the mask is 7,
    // and freshVerdicts 5 fails because bit 1 is missing.
    s.lastStageNg = anyNg;
    // A stage judged OK on fresh frames of every camera: the machine is seen again.
    if (!anyNg && (s.freshVerdicts & ((1 << cameras) - 1)) == (1 << cameras) - 1)
        EndLossForbids();
    // A decision without a judging of its own (a verdict put in by hand) finds none.
    s.freshVerdicts = 0;
    if (anyNg && s.manualTrigger)
        s.manualNgCause = 1;

    // The short circuit leaves io.net unasked while the link setting is off.
    const bool link = p.cnt_net_enable && io.net->LinkOpen();
    const bool client = link && io.net->ClientAlive();

    // The cycle's result for the plant link.
    if (s.recheckCount[cls] == 0 && s.reportCode != 0) {
        if (client)
            io.net->SendStatisticsOnce(anyNg, s.reportCode);
        // Cleared even if no client was there to take it, so a later decision does not send this
        // code.
        s.reportCode = 0;
        g_listParamROI.clear();
    }

    // NG reports. The NG regions are those of the stage that was judged.
    if (anyNg && s.recheckCount[cls] == 0) {
        s.statPending[stage] = 0;
        if (client) {
            if (p.enable_ng_video && p.video_type)
                io.net->SendSaveNgVideo(1, 1);
            if (p.enable_tel_info) {
                // Adds up the NG regions of the NG cameras only: two such cameras with 2 and 1 NG
                // regions give 3.
                int n = 0;
                for (int c = 0; c < cameras; ++c) {
                    if (io.cameras->CameraOk(c))
                        continue;
                    for (int r = 0; r < io.cameras->RegionCount(c, stage); ++r)
                        n += io.cameras->RegionOk(c, stage, r) ? 0 : 1;
                }
                io.net->SendTelInfo(cls, n);
            }
            // The items are added one by one, and SendStatistics follows once the last one is in.
            for (int c = 0; c < cameras; ++c) {
                if (io.cameras->CameraOk(c))
                    continue;
                for (int r = 0; r < io.cameras->RegionCount(c, stage); ++r)
                    if (!io.cameras->RegionOk(c, stage, r))
                        io.net->AddStatisticsItem(c, stage, r);
            }
            io.net->SendStatistics();
        }
    }

    // First outputs, then the alarm rule.
    const bool stops = StopsWithAlarm(p, cls);
    bool display = true;  // the result is shown before the post-decision outputs
    // In the pulse mode the whole else branch is skipped, alarm rule included, so neither
    // AlarmStop nor Recovery is called from here.
    if (p.enable_ok_ng_pulse) {
        PairPulseOutputs();
    } else {
        if (anyNg) {
            if (sf == 4) {
                // The mask keeps the position inside an eight-entry table; the order read from it
                // is checked before it becomes an index itself.
                const int order = p.output_order[s.customPos & 7];
                if (order >= 0 && order < 8 && p.custom_cut_mode[order] == 5)
                    SetOut(PositionOutput(s.customPos, gDNum), true);
            }
        } else {
            if (sf == 4) {
                const int pos = s.customPos & 7;
                const int out = PositionOutput(pos, gDNum);
                SetOut(out, false);
                const int order = p.output_order[pos];
                const int mode = (order >= 0 && order < 8) ? p.custom_cut_mode[order] : -1;
                // Modes 3 and 4 make a pulse: the output has just gone off, and a mold_pulse of 5
                // starts the timer with 500. customOutput remembers which output is meant, as
                // customPos may have moved on by then.
                if ((mode == 3 || mode == 4) && p.mold_pulse > 0) {
                    // The same position output goes back on after the pulse.
                    s.customOutputPending = 1;
                    s.customOutput = out;
                    io.timers->Start(TimerSysFunc4Output, p.mold_pulse * 100);
                }
                if (!s.manualTrigger) {
                    // Sets pendingInput by priority: the next active position's input if it equals
                    // this one's, else the latched input, else -1. If both positions use input 1,
                    // pendingInput becomes 1 and a latched input is dropped.
                    const int next = NextActivePosition(p, pos);
                    if (next >= 0 && p.detect_input[next] == p.detect_input[pos]) {
                        s.pendingInput = p.detect_input[next];
                        s.latchedInput = -1;
                    } else if (s.latchedInput != -1) {
                        s.pendingInput = s.latchedInput;
                        s.latchedInput = -1;
                    } else {
                        s.pendingInput = -1;
                    }
                }
            } else if (cls == 0) {
                if (Holds(OutputRule::EjectorControlled, p))
                    SetOut(1, false);
            } else if (cls == 1) {
                // While gisReTrain is set, output 0 stays as it is even if the rule holds.
                if (!gisReTrain && Holds(OutputRule::MouldStageStops, p))
                    SetOut(0, false);
            }
            s.recheckPending = 0;
            Publish();
        }
        if (stops) {
            // An NG with no re-check left raises the alarm; with re-checks left, and outside
            // system function 4, it only asks for another check. Any other NG just keeps the
            // result off the screen. An OK while displayState is 2, the alarm's own value, leads
            // to the recovery.
            if (anyNg && s.displayState != 2 && s.recheckCount[cls] == 0) {
                AlarmStop(cls);
                // Recovery subtracts this stamp to report how long the alarm lasted.
                s.alarmStartMs = AppNow().toMSecsSinceEpoch();
                display = false;
            } else if (anyNg && s.displayState != 2 && sf != 4) {
                s.recheckPending = 1;
                s.alarmStartMs = AppNow().toMSecsSinceEpoch();
                display = false;
            } else if (anyNg) {
                display = false;
            } else if (s.displayState == 2) {
                // For system function 4 or class 0 this puts displayState back to 0, so the OK
                // result can be shown right below.
                Recovery(cls);
            }
        }
    }

    // Result display.
    if (display && s.displayState != 2 && s.displayState != 3 && !io.screen->SettingsVisible()) {
        s.displayState = 1;
        io.timers->Start(TimerShowId, 2000);
        s.shownStage = s.curStage;
        io.screen->Repaint();
        const bool ngLamp = p.enable_ok_ng_pulse && anyNg;
        io.sinks->Led(6, !ngLamp);
        io.sinks->Led(7, ngLamp);
    }

    // Post-decision outputs.
    PostDecisionOutputs(cls, anyNg);

    // Result images and statistics, then the save flags.
    ResultImages(stage, cls, stops);
    // A held NG leaves the image states as ResultImages set them; the next decision that is not
    // held raises their flags.
    const bool heldNg = anyNg && !p.enable_ok_ng_pulse && !p.enable_stop_not_alarm &&
                        !p.enable_mold_not_alarm && !p.enable_separate_ok_ng;
    if (!heldNg)
        RaiseSaveFlags();

    // End of cycle.
    if (!(anyNg && !p.enable_ok_ng_pulse)) {
        // In system function 4 the last stage is gDNum - 1, so stage 2 of three; otherwise a stage
        // of class 1 closes the cycle.
        const bool lastOfCycle = sf == 4 ? stage == gDNum - 1 : cls == 1;
        if (lastOfCycle) {
            io.sinks->CountWrite();
            if (client)
                io.net->SendStatistics();
        }
    }

    // Unless the alarm holds the cycle, its one-off states end with it.
    if (s.runState != 3) {
        s.safetyDoorCycle = 0;
        s.manualTrigger = 0;
    }
    if (p.cnt_net_enable)
        g_listParamROI.clear();
}

// Stops detection on an NG and puts the alarm up. Setting displayState to 2 is what keeps CheckNG
// from raising it again and makes the next OK a recovery.
void DetectionCycle::AlarmStop(int stageClass)
{
    const int sf = SystemFunction();
    if (p.ng_to_continuous == 1 && s.extTriggerAtStart == 1 && p.enable_ext_trigger == 1) {
        // The setting changes before the cameras are told, since the call passes them only their
        // index. Recovery reverses this, using extTriggerAtStart to know that the trigger had been
        // on.
        p.enable_ext_trigger = 0;
        for (int c = 0; c < CameraCount(); ++c)
            io.cameras->CameraChangeTrig(c);
    }
    if (s.safetyDoorCycle && sf != 4) {
        SetOut(0, true);
        Publish();
    }
    if (s.screenOff) {
        // The backlight returns first, or the alarm would come up on a dark screen.
        io.sinks->Backlight(true);
        s.screenOff = 0;
    }
    SetStopDetect();
    s.displayState = 2;
    // One past the last index: with four cameras this is 4, which is no single camera.
    s.shownCamera = CameraCount();
    io.screen->ShowAlarm();
    s.recheckPending = 0;
    io.sinks->Led(6, false);
    io.sinks->Led(7, true);
    if (p.enable_mold_ng_output4 && stageClass == 1) {
        SetOut(3, true);
        Publish();
        // Limits the time of output 3: an output4_pulse of 10 starts the timer with 1000. Recovery
        // stops this timer.
        io.timers->Start(TimerClearNGAlarm, p.output4_pulse * 100);
    }
    if (!callerRecordsAlarm)
        io.sinks->Record(AlarmLineOfStage(false));
}

// Ends the alarm after an OK: restores the external trigger, closes the alarm, releases outputs
// and restarts the run according to the stage class, then tells the plant link.
void DetectionCycle::Recovery(int stageClass)
{
    const int sf = SystemFunction();
    if (p.ng_to_continuous == 1 && s.extTriggerAtStart == 1 && p.enable_ext_trigger == 0) {
        p.enable_ext_trigger = 1;
        for (int c = 0; c < CameraCount(); ++c)
            io.cameras->CameraChangeTrig(c);
    }
    io.screen->CloseAlarm();
    if (p.input_timeout_len > 0)
        io.timers->Start(TimerInCheck, p.input_timeout_len * 1000);
    io.timers->Stop(TimerClearNGAlarm);

    const auto resume = [&] {
        s.displayState = 0;
        ResetRun(CameraCount());
        // Set after ResetRun, so the run state is 1 whatever the reset left there.
        s.runState = 1;
    };
    if (sf == 4) {
        SetOut(2, false);
        resume();
    } else if (stageClass == 0) {
        SetOut(2, false);
        SetOut(1, false);
        resume();
        if ((sf == 0 || sf == 3) && !p.semi_auto) {
            // The next pass starts the mould stage with its own delay.
            s.latchedInput = 1;
            s.forcedStage = 1;
        }
    } else {
        StartDetect();
    }
    Publish();
    if (p.cnt_net_enable && io.net->LinkOpen()) {
        // The difference is narrowed to 32 bits, which hold about 24 days in milliseconds.
        io.net->AddNgTimes(qint32(AppNow().toMSecsSinceEpoch() - s.alarmStartMs));
        // Only the video request asks for a live client; the time and the cancel need just the
        // open link.
        if (io.net->ClientAlive() && p.enable_ng_video && p.video_type)
            io.net->SendSaveNgVideo(1, 0);
        io.net->SendCancel();
    }
}

// Switches the outputs and starts the timers that come after the result display. The early return
// for class 0 matters: ProductPulseOutputs starts TimerNotAllowThimble itself, and the code below
// could start it again.
void DetectionCycle::PostDecisionOutputs(int stageClass, bool anyNg)
{
    if (stageClass == 1 && !anyNg && p.detect_enable[0] && p.mold_cutoff && !p.enable_cutoff_ontime) {
        if (!Holds(OutputRule::ProductStageDoesNotStop, p)) {
            SetOut(1, true);
            Publish();
        }
    } else if (stageClass == 0 && Holds(OutputRule::ProductStageDoesNotStop, p)) {
        ProductPulseOutputs(anyNg);
        return;
    }
    // A pulse length of 0 starts no timer; a length of 3 starts it with 300.
    if (!anyNg && stageClass == 1 && p.is_cut_ontime && p.mold_pulse > 0)
        io.timers->Start(TimerNotAllowClose, p.mold_pulse * 100);
    if (!anyNg && stageClass == 0 && p.is_cut_ontime_thimble && p.thimble_pulse > 0)
        io.timers->Start(TimerNotAllowThimble, p.thimble_pulse * 100);
    if (anyNg && stageClass == 1 && p.enable_mold_not_alarm) {
        SetOut(0, true);
        Publish();
        if (p.mold_pulse > 0)
            io.timers->Start(TimerNotAllowClose, p.mold_pulse * 100);
    }
}

// Serves a class 0 stage that does not stop the machine: cavity outputs first, then a return for
// OK, then the NG outputs with their timer. Each path that sets outputs publishes after its last
// SetOut.
void DetectionCycle::ProductPulseOutputs(bool anyNg)
{
    if (p.enable_separate_ok_ng) {
        // Outputs 4 and 5 report cavity 0, 6 and 7 cavity 1, as NG and OK in turn. With cavity 0
        // NG and cavity 1 OK, 4 and 7 are on, 5 and 6 off.
        SetOut(4, s.cavityNg[0] != 0);
        SetOut(5, s.cavityNg[0] == 0);
        SetOut(6, s.cavityNg[1] != 0);
        SetOut(7, s.cavityNg[1] == 0);
    }
    if (!anyNg) {
        if (p.enable_separate_ok_ng) {
            SetOut(3, true);
            if (p.thimble_pulse > 0)
                io.timers->Start(TimerOutNG, p.thimble_pulse * 100);
            Publish();
        }
        if (p.is_cut_ontime_thimble && p.thimble_pulse > 0)
            io.timers->Start(TimerNotAllowThimble, p.thimble_pulse * 100);
        return;
    }
    // With a limit of 3 the third NG in a row triggers the stop. A limit below 1 turns the stop
    // off, and the count is then cleared.
    if (gContinuousNg[0] >= p.continuous_ng_num) {
        if (p.continuous_ng_num < 1) {
            gContinuousNg[0] = 0;
        } else {
            // In the pulse mode outputs 0 and 1 report OK pairs: the stop is the alarm.
            if (!p.enable_ok_ng_pulse)
                SetOut(0, true);
            SetOut(2, true);
            // Relies on the eight timer ids following TimerUp0 without a gap.
            for (int n = 0; n < 8; ++n)
                io.timers->Stop(TimerUp0 + n);
            io.screen->ShowContinuousNgBox();
        }
    }
    if (p.enable_stop_not_alarm) {
        // Cavity k belongs to output 4 + k, so an NG in cavity 2 switches output 6 on.
        for (int k = 0; k < 4; ++k)
            if (s.cavityNg[k])
                SetOut(4 + k, true);
        if (p.alarm_sync_thimble)
            SetOut(2, true);
    }
    if (p.enable_separate_ok_ng)
        SetOut(2, true);
    if (!p.enable_cutoff_ontime && !p.enable_ok_ng_pulse)
        SetOut(1, true);
    Publish();
    if (p.thimble_pulse > 0)
        io.timers->Start(TimerOutNG, p.thimble_pulse * 100);
    if (SystemFunction() == 4) {
        if (!s.manualTrigger) {
            const int pos = s.customPos & 7;
            const int next = NextActivePosition(p, pos);
            // Unlike the OK branch of CheckNG, this neither uses nor clears a latched input.
            s.pendingInput = (next >= 0 && p.detect_input[next] == p.detect_input[pos]) ? p.detect_input[next] : -1;
        } else {
            s.manualTrigger = 0;
        }
    }
}

// Reports four cameras as two pairs on outputs 0 and 1, a pair being OK only if both its cameras
// are. With another camera count only the publishing and the timer remain.
void DetectionCycle::PairPulseOutputs()
{
    if (CameraCount() == 4) {
        static const int kPairs[3][2][2] = {{{0, 1}, {2, 3}}, {{0, 2}, {1, 3}}, {{0, 3}, {1, 2}}};
        // camera_pair 1 joins cameras 0 and 2, then 1 and 3; a value outside 0..2 falls back to
        // the first pairing. With camera_pair_output 1 the first pair reports on output 1 and the
        // second on output 0.
        const int pair = (p.camera_pair >= 0 && p.camera_pair < 3) ? p.camera_pair : 0;
        const int first = p.camera_pair_output == 1 ? 1 : 0;
        for (int k = 0; k < 2; ++k) {
            const int a = kPairs[pair][k][0];
            const int b = kPairs[pair][k][1];
            const int out = k == 0 ? first : 1 - first;
            // A pair judged NG ends an OK pulse of an earlier stage that still stands.
            if (io.cameras->CameraOk(a) && io.cameras->CameraOk(b)) {
                SetOut(out, true);
                // One bit per output marks a standing OK pulse: output 1 sets the value 2, and an
                // NG of its pair clears it.
                s.pulseOk |= 1 << out;
            } else if (PulseOkOutputs() & (1 << out)) {
                SetOut(out, false);
                s.pulseOk &= ~(1 << out);
            }
        }
    }
    Publish();
    // Started once for both pairs, whatever their verdicts.
    if (p.mold_pulse >= 1)
        io.timers->Start(TimerNotAllowClose, p.mold_pulse * 100);
}

// Moves each camera's image state for this stage on by one decision. State 0 drops the image, 2
// marks an OK image, 9 an NG image and 10 both; these last three become save flags in
// RaiseSaveFlags. State 3 is an NG image of a stopping stage, which RaiseSaveFlags leaves alone.
void DetectionCycle::ResultImages(int stage, int stageClass, bool stops)
{
    const int hour = AppNow().time().hour();
    const int cameras = CameraCount();
    for (int c = 0; c < cameras; ++c) {
        int& st = s.imageState[c][stage];
        const bool ok = io.cameras->CameraOk(c);
        const bool frameless = s.frameless[c] != 0;
        // One result per camera and stage and cycle, once no re-check is left, whatever
        // images are kept; a camera that had no frame is no result of the part.
        if (s.statToCount[c][stage] && !frameless && (ok || s.recheckCount[stageClass] == 0)) {
            // Cleared even with statistics off, so switching them on later does not count an old
            // result.
            s.statToCount[c][stage] = 0;
            if (gisUseStatistics)
                io.sinks->Statistics(hour, ok, c, stage);
        }
        if (st == 1 && !ok && frameless) {
            // Nothing was seen: there is no NG image to keep.
            if (s.recheckCount[stageClass] == 0)
                st = 0;
        } else if (st == 1 && !ok) {
            // A limit of 0 drops the NG image, while a negative one leaves the state at 1.
            if (gPicNumNG < 1) {
                if (gPicNumNG == 0)
                    st = 0;
            } else if (s.recheckCount[stageClass] == 0) {
                // While re-checks are left the state stays 1, so only the last NG of the stage is
                // kept.
                st = (!stops || p.enable_ok_ng_pulse) ? 9 : 3;
                io.cameras->SaveFailImage(c, stage, 0);
            }
        } else if (st == 1) {
            if (gPicNumOK > 0) {
                // Class 0 keeps its OK images only with save_ok_record set; class 1 does not
                // depend on it.
                if (stageClass == 0 && !p.save_ok_record) {
                    st = 0;
                } else {
                    st = 2;
                    io.cameras->SaveFailImage(c, stage, 1);
                }
            } else if (gPicNumOK == 0 || stageClass == 0) {
                st = 0;
            }
        } else if (st == 4 || st == 5) {
            io.cameras->UpdateFailImage(c, stage, 0);
            st = 9;
        } else if (st == 7) {
            // Another NG goes back to 3. An OK handles the NG image first and then saves and
            // updates the OK image, and 10 later raises both flags.
            if (!ok) {
                st = 3;
            } else {
                io.cameras->UpdateFailImage(c, stage, 0);
                io.cameras->SaveFailImage(c, stage, 1);
                io.cameras->UpdateFailImage(c, stage, 1);
                st = 10;
            }
        }
    }
}

// Goes through all stages below gDNum, up to eight, and not just the judged one, so images held
// back by an earlier NG are flagged too.
void DetectionCycle::RaiseSaveFlags()
{
    const int cameras = CameraCount();
    for (int c = 0; c < cameras; ++c) {
        for (int k = 0; k < gDNum && k < 8; ++k) {
            int& st = s.imageState[c][k];
            if (st == 2 || st == 10)
                io.sinks->RaiseSaveFlag(c, k, 1);
            if (st == 9 || st == 10)
                io.sinks->RaiseSaveFlag(c, k, 0);
            // Reset after both tests, because state 10 must pass each of them, and so that an
            // image is flagged once.
            if (st == 2 || st == 9 || st == 10)
                st = 0;
        }
    }
}
