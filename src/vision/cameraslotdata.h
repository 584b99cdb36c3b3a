#pragma once

#include <array>
#include <functional>
#include <vector>

#include <QString>
#include <opencv2/core.hpp>

class CammerSingleton;

// The frame, template, mask and result buffers of one fully built camera slot: what the
// detection engine reads and writes. The camera widget owns one; tests and tools fill one
// from stored images without a camera or a screen.
//
// Sizes come from the start-time globals when the object is made (gImageW x gImageH,
// gColorLen bytes per frame, gisColor, gDNum stages, gTempNum templates per stage) and
// never change afterwards, so pointers into the buffers stay valid for its lifetime.
// Templates and ignore masks exist for the first gDNum stages only; the vectors of the
// other stages are empty. A template buffer takes memory only once a template is there
// (its file loaded, or a template written): a stage keeps gTempNum slots but a fresh
// installation has one template per stage, and that one is the centre mask standing in
// for a missing template 0, drawn only when the stage is trained or shown, so a stage
// that is not in use keeps none. The buffers are made when templates are loaded, written
// or trained from, never while a stage is judged.
class CameraSlotData {
public:
    static constexpr int kStages = 8;
    static constexpr int kRegions = 50;
    static constexpr int kDetailEntries = 100;

    // Entry 0 word 0: number of marks; entries 1..99: marks (left, top, right, bottom).
    // Dist-Measure keeps its reference and measured edge points in entries 1..3.
    using RoiDetail = std::array<std::array<int, 4>, kDetailEntries>;

    explicit CameraSlotData(int slot);
    CameraSlotData(const CameraSlotData&) = delete;
    CameraSlotData& operator=(const CameraSlotData&) = delete;

    // "./cammer<slot+1><stage+1>/template<t>.bmp"
    static QString TemplatePath(int slot, int stage, int index);
    // "./cammer<slot+1><stage+1>/ignorepoint.bmp"
    static QString IgnoreMaskPath(int slot, int stage);

    // A template file that could not be used, and why.
    struct TemplateProblem {
        int stage = 0;
        int index = 0;
        QString path;
        QString reason;
    };
    // Fills every stage's template library from its files. A file counts when it is
    // gImageW x gImageH and as deep as the frame format (8-bit grey, 32-bit colour);
    // when template 0 is not there the centre mask stands in for it (drawn when first
    // read, see Template), so every stage has one.
    // Returns the files that are there but could not be used, and a missing template 0.
    std::vector<TemplateProblem> LoadTemplates();
    // Fills every stage's ignore mask from its file; a missing file, another size or a
    // file that is not 8-bit gives an empty mask, which takes no memory and ignores
    // nothing.
    void LoadIgnorePoint();

    // True when the stage has its template and ignore-mask buffers (stage below gDNum).
    bool HasStage(int stage) const;
    // The buffer of template t of the stage (gColorLen bytes) to write a template into,
    // made the first time it is asked for (all zero, or the centre mask where it stands
    // in for template 0); null for a stage or template the slot does not keep, or when
    // the memory cannot be had, which also marks the stage short.
    std::vector<unsigned char>* TemplateBuffer(int stage, int t);
    // Template t of the stage to read: its buffer, empty where no template is there. The
    // centre mask standing in for template 0 is drawn the first time it is read. Null for
    // a stage or template the slot does not keep, or when the centre mask cannot be had,
    // which also marks the stage short.
    std::vector<unsigned char>* Template(int stage, int t);
    // The ignore mask of the stage (gImageLen bytes), made (nothing ignored) the first
    // time it is asked for; null for a stage the slot does not keep or without memory.
    std::vector<unsigned char>* IgnoreMask(int stage);
    // A template or ignore mask the stage needed could not be kept for lack of memory:
    // the stage is judged NG until they load whole again.
    bool StageShort(int stage) const { return stage >= 0 && stage < kStages && stage_short[stage]; }

    // Whether a lazily made buffer of the given size may be had; tests refuse to show
    // what a lack of memory does. An empty hook restores the default (always). Returns
    // the previous hook.
    using AllocationHook = std::function<bool(size_t bytes)>;
    static AllocationHook SetAllocationHook(AllocationHook hook);
    // Makes buffer bytes long (all zero) unless it is already; false, and the buffer
    // empty, when the memory cannot be had.
    static bool MakeBuffer(std::vector<unsigned char>& buffer, size_t bytes);

    int camera_slot = 0;
    CammerSingleton* edit_roi = nullptr;  // editing record, owned by the widget

    std::vector<unsigned char> new_frame;     // gColorLen: newest frame
    std::vector<unsigned char> detect_frame;  // gColorLen: frame judged after correction
    std::vector<unsigned char> gray_buffer;   // gImageLen, colour processing only: grey or hue reduction
    std::vector<unsigned char> defect_mask;   // gImageLen: pixels found by the last judgement

    cv::Mat roi_mask[kStages][kRegions];   // masks of the active record, box-sized, 255 inside
    cv::Mat edit_mask[kStages][kRegions];  // masks of the editing record

    std::vector<unsigned char> ignore_mask[kStages];             // gImageLen once used, non-zero = ignored
    std::vector<std::vector<unsigned char>> temp_image[kStages];  // gTempNum buffers, gColorLen once used
    std::vector<int> temp_valid[kStages];                        // gTempNum flags, 1 = template present
    int temp_count[kStages] = {};                                // templates present
    int temp_index = 0;                                          // template shown on the region screen

    bool roi_ok[kStages][kRegions] = {};
    bool camera_ok = true;
    int roi_value[kStages][kRegions] = {};
    std::vector<std::array<RoiDetail, kRegions>> roi_detail;  // kStages entries
    bool preview_shown = false;

private:
    int stages_built = 0;  // gDNum when the buffers were made
    bool stage_short[kStages] = {};
    bool centre_due[kStages] = {};  // template 0 is the centre mask, not drawn yet

    void FillCentreMask(std::vector<unsigned char>& buffer) const;
};
