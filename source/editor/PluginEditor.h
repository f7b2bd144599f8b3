#pragma once

#include "common/RunningBinary.h"

#include "editor/ZYRVSTLookAndFeel.h"
#include "presets/UserLibrary.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <array>
#include <functional>
#include <optional>

/** The instrument's window: a header with the file and sound commands, and five panels holding one
    control per parameter. Construction and layout are in PluginEditor.cpp, the labels and lists that
    follow the oscillator and effect types in EditorContextLabels.cpp, the header commands in
    EditorCommands.cpp and the small components in EditorWidgets.cpp. */
class ZYRVSTAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   private juce::Timer,
                                   private juce::FocusChangeListener
{
public:
    using Tree = juce::AudioProcessorValueTreeState;

    /** A titled, rounded panel that groups controls. */
    class Section : public juce::Component
    {
    public:
        explicit Section(juce::String titleText);
        ~Section() override;
        void paint(juce::Graphics& g) override;
        /** The area below the title strip, in the section's own coordinates. */
        juce::Rectangle<int> contentBounds() const;

        juce::String title;
    };

    /** A knob's slider, driven from the keyboard too: the arrows move it a step, Page Up and Page
        Down ten, Home and End to its ends. Screen readers get its caption, the text it shows and
        that text's unit. */
    class KnobSlider : public juce::Slider
    {
    public:
        bool keyPressed(const juce::KeyPress& key) override;
        /** A right-click calls onContextMenu when it is set. */
        void mouseDown(const juce::MouseEvent& event) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
        /** The value's text as a screen reader reads it: the shown text and the unit. */
        juce::String accessibleValue();

        juce::String unit;                                  // spoken after the value, not shown
        juce::AudioProcessorParameter* parameter = nullptr; // for the gestures of keyboard edits
        std::function<void()> onContextMenu;
    };

    /** A list that a screen reader names by its caption and reads the chosen entry of; JUCE's own
        names a list by its entry. */
    class CaptionedComboBox : public juce::ComboBox
    {
    public:
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
        /** A right-click calls onContextMenu when it is set, instead of opening the list. */
        void mouseDown(const juce::MouseEvent& event) override;
        std::function<void()> onContextMenu;
    };

    /** An on/off switch that says ON or OFF, and that Space toggles. */
    class SwitchButton : public juce::ToggleButton
    {
    public:
        SwitchButton();
        bool keyPressed(const juce::KeyPress& key) override;
        void buttonStateChanged() override;
        /** A right-click calls onContextMenu when it is set, and never switches. */
        void mouseDown(const juce::MouseEvent& event) override;
        std::function<void()> onContextMenu;
    };

    /** A captioned rotary knob bound to one parameter. */
    class Dial : public juce::Component
    {
    public:
        Dial(Tree& tree, const juce::String& parameterID, const juce::String& captionText);
        ~Dial() override;
        /** Shows and edits the value as -63 .. 63 around the panel centre 64. */
        void useNativeBipolar();
        void setTextFromValueFunction(std::function<juce::String(double)> function);
        void setCaption(const juce::String& text);
        /** Rebuilds the text for text functions that depend on more than the knob's own value. */
        void refreshDisplay();
        void resized() override;

        juce::Label caption;
        KnobSlider slider;
        std::unique_ptr<Tree::SliderAttachment> attachment; // after the slider, so destroyed first
    };

    /** A caption above a combo box. */
    class LabeledCombo : public juce::Component
    {
    public:
        explicit LabeledCombo(const juce::String& captionText);
        ~LabeledCombo() override;
        void resized() override;

        CaptionedComboBox combo;
        juce::Label label;
    };

    /** A caption above an on/off toggle. */
    class LabeledToggle : public juce::Component
    {
    public:
        explicit LabeledToggle(const juce::String& captionText);
        ~LabeledToggle() override;
        void resized() override;

        SwitchButton button;
        juce::Label label;
    };

    /** The status line under RANDOM: a click copies the seed it shows, or shows the whole message of
        the import it reports. */
    class StatusLine : public juce::Label
    {
    public:
        void mouseUp(const juce::MouseEvent& event) override;
        /** Enter and Space do what a click does. */
        bool keyPressed(const juce::KeyPress& key) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
        /** The window's order; a label's own traverser would jump to the next label. */
        std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
        std::function<void()> onClick;
    };

    /** The preset selector: choosing the row already selected imports it again, so that edits can
        be undone by reloading. */
    class PresetSelector : public CaptionedComboBox
    {
    public:
        void showPopup() override;
        /** A row chosen from the list, whether or not it is the one selected. */
        void rowChosen(int id);
        std::function<void()> onReselect;
        /** Adds the commands shown below the rows, which are no rows of the list. */
        std::function<void(juce::PopupMenu&)> addCommands;
        /** Runs a command chosen from the list; false for a row. */
        std::function<bool(int)> onCommand;
    };

    /** What LOAD PCM BANK reports in its alert. */
    struct PcmBankAlert
    {
        juce::MessageBoxIconType icon;
        juce::String title;
        juce::String message;
    };

    /** scalesItself: whether the window applies its zoom to itself; a window around it that scales
        as a whole (the standalone application's) says no and takes the zoom through onZoomChosen. */
    explicit ZYRVSTAudioProcessorEditor(ZYRVSTAudioProcessor& owner, bool scalesItself = true);
    ~ZYRVSTAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    /** The outline of the control that has the keyboard focus. */
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    /** Tab and Shift+Tab go through the controls in panel order: the header, then each panel. */
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    std::vector<juce::Component*> controlsInFocusOrder();
    bool keyPressed(const juce::KeyPress& key) override;
    /** Places the components side by side in the row, 6 pixels apart, in equal whole widths. */
    static void layoutRow(juce::Rectangle<int> row, std::initializer_list<juce::Component*> components);

    // Labels and lists that follow the oscillator and effect types (EditorContextLabels.cpp)
    void updateFxDisplay(int slot);
    void updateOscEditDisplay();
    void updateWaveChoices(bool resetWaveIfOutOfRange);
    juce::StringArray waveNamesForOscillator(int oscType) const;
    /** The built-in PCM wave names, marking the slots a loaded bank replaces. */
    juce::StringArray pcmWaveNames() const;
    void setWaveParameter(int index);
    /** SPEED's text: the note value of a cycle with BPM SYNC on, else the panel value. */
    juce::String modSpeedText(double value) const;
    double modSpeedValue(const juce::String& text) const;
    /** Draws the effect slots that FX SELECT leaves out dimmed; they stay editable. */
    void updateFxSlotDimming();
    /** Catches type and wave changes made by the host, an import or the state; 12 times a second. */
    void timerCallback() override;

    // Zoom (EditorZoom.cpp): the whole window at 75 .. 200 %, times the host's scale factor; the
    // layout stays that of 1240 x 720 logical pixels.
    void setScaleFactor(float newHostScale) override;
    /** A right-click on the window's or a panel's background offers the zooms. */
    void mouseDown(const juce::MouseEvent& event) override;
    juce::PopupMenu zoomMenu() const;
    /** Applies a zoom and keeps it in the user's settings file. */
    void zoomChosen(int percent);
    int getZoom() const noexcept { return zoomPercent; }
    /** Makes every plug-in wrapper size the host's window for a window whose transform changed. */
    static void tellHostTheSizeChanged(juce::Component& window);
    std::function<void(int)> onZoomChosen;

    // Header commands (EditorCommands.cpp). Each dialog hands its file to the function after it.
    void importPresetFile(const juce::File& file);
    /** Lists the file's rows in the selector with `row` chosen, as an import of that row leaves it,
        without importing: for a sound the processor has already taken from the file. */
    void showPresetSource(const juce::File& file, int row);
    /** Where IMPORT PRESET's dialog opens: the folder of the last import, kept per user, or the
        installed factory sounds' folder the first time. */
    static juce::File importStartFolder(const juce::File& runningBinary = quelo::runningBinary());
    /** Where LOAD PCM BANK opens: the folder of the last bank loaded, or the installed example bank. */
    static juce::File pcmBankStartFolder(const juce::File& runningBinary = quelo::runningBinary());
    void presetSelected();
    void randomizeSound();
    PcmBankAlert loadPcmBankFile(const juce::File& file);

    // Sounds (EditorSounds.cpp): the factory's and the user's own, listed under the file's rows.
    static constexpr int firstSoundId = 1 << 24; // above the rows of any file that can be read
    static constexpr int previousSoundId = 1 << 25;
    static constexpr int nextSoundId = previousSoundId + 1;
    static constexpr int saveSoundId = previousSoundId + 2;
    /** The installed factory library; empty when there is none, as in a build folder. */
    static juce::File installedFactoryLibrary();
    /** Lists the sounds of both libraries (either may be missing) under the file's rows. */
    void listSounds(const juce::File& factoryLibrary, const juce::File& userLibrary);
    void refreshSounds();
    const quelo::userlibrary::Sound* soundFor(int id) const;
    void addSoundCommands(juce::PopupMenu& menu);
    bool soundCommandChosen(int id);
    /** "[" and "]" choose the previous and the next entry of the selector; true when it was one. */
    bool soundStepKey(const juce::KeyPress& key);
    void stepSound(int direction);
    juce::String importSound(int id);
    /** Asks for a name, and before replacing a sound of that name, then saves. */
    void saveSoundClicked();
    /** The name the dialog starts from: a chosen sound of the user's own, or a factory sound's
        category; empty otherwise. */
    juce::String proposedSoundName() const;
    /** Closes the save dialog or its question, if one is open, without saving. */
    void dismissSoundDialog();
    void saveSoundNamed(const juce::String& name);
    /** Saves the sound in the user's library without asking, and shows the outcome. */
    juce::Result saveSound(const juce::String& name);

    // MIDI learn (EditorMidiLearn.cpp): a right-click on a control offers to bind a controller.
    /** Learn a controller for the parameter, or forget the one it follows. */
    juce::PopupMenu midiLearnMenu(quelo::AudioParameter parameter);
    /** Ends a pending learn; returns whether one was pending. */
    bool cancelMidiLearn();
    /** The knob, list or switch that edits the parameter. */
    juce::Component& controlFor(quelo::AudioParameter parameter);
    /** Shows the bindings and a pending learn as they stand; the timer calls it when they change. */
    void refreshMidiLearnDisplay();

private:
    void addHeader();
    void installMidiLearn();
    void paintMidiLearnOutline(juce::Graphics& g);
    void addSectionsAndControls();
    void bindControls();
    void installContextHooks();
    void importPresetClicked();
    void loadPcmBankClicked();
    /** Runs an import or randomisation, then rebuilds the labels, lists and texts that depend on
        the sound; returns the change's message. */
    juce::String applySoundChange(const std::function<juce::String()>& change);
    /** Whether the oscillator type selector just changed by a choice made in this window. */
    bool oscTypeChosenHere();
    void showImportStatus(const juce::String& message);
    void statusLineClicked();
    void globalFocusChanged(juce::Component* focused) override;

public:
    /** What a click on the status line does: copies a seed it shows (and returns nothing), or
        returns the alert that shows the whole message of the import it reports. */
    std::optional<PcmBankAlert> statusLineAlert();

private:
    Dial& fxEditDial(int slot, int edit);

    void applyScale();

    ZYRVSTAudioProcessor& processorRef;
    const bool scalesItself;
    float hostScale = 1.0f;
    int zoomPercent = 100;

public:
    // The window's parts, in the order they are built and torn down; public so that the tests and
    // the snapshot tool can see what the window shows.
    ZYRVSTLookAndFeel lookAndFeel;
    juce::Label titleLabel;
    juce::Label subtitleLabel;
    juce::TextButton importButton;
    PresetSelector presetBox;
    juce::TextButton randomButton;
    StatusLine seedLabel;
    juce::TextButton pcmButton;
    juce::Label pcmLabel;
    std::unique_ptr<juce::FileChooser> importChooser;
    std::unique_ptr<juce::FileChooser> pcmChooser;
    juce::File presetSourceFile;
    /** Fills the selector from the file and returns the id to import (0: none); -1, with the
        reader's message in problem (which may be empty), when the file holds no preset. */
    int listPresetSource(const juce::File& file, std::optional<int> row, juce::String& problem);
    bool fillingPresetBox = false;
    juce::PopupMenu fileRows; // the selector's rows from presetSourceFile, without the sounds
    std::vector<quelo::userlibrary::Sound> sounds;
    juce::File factoryLibraryFile, userLibraryFile;
    juce::Component::SafePointer<juce::AlertWindow> soundDialog; // the one open, if any

    Section partCommonSection{ "PART COMMON" };
    Section modulationSection{ "MODULATION" };
    Section oscillatorSection{ "SYNTH OSCILLATOR" };
    Section filterSection{ "SYNTH FILTER" };
    Section fxSection{ "FX ENGINE" };

    Dial tuneDial{ processorRef.apvts, quelo::ids::tune, "PITCH / TUNE" };
    Dial glideDial{ processorRef.apvts, quelo::ids::glide, "GLIDE" };
    Dial egTimeDial{ processorRef.apvts, quelo::ids::egTime, "EG TIME" };
    LabeledToggle ampEgToggle{ "AMP EG" };
    LabeledToggle rollToggle{ "ROLL" };
    LabeledCombo rollTypeCombo{ "ROLL TYPE" };
    Dial modSpeedDial{ processorRef.apvts, quelo::ids::modSpeed, "SPEED" };
    Dial modDepthDial{ processorRef.apvts, quelo::ids::modDepth, "DEPTH" };
    LabeledCombo modTypeCombo{ "TYPE" };
    LabeledToggle bpmSyncToggle{ "BPM SYNC" };
    LabeledCombo modDestCombo{ "DESTINATION" };
    LabeledCombo oscTypeCombo{ "TYPE" };
    LabeledCombo waveCombo{ "WAVE / PCM" };
    Dial edit1Dial{ processorRef.apvts, quelo::ids::edit1, "OSC EDIT 1" };
    Dial edit2Dial{ processorRef.apvts, quelo::ids::edit2, "OSC EDIT 2" };
    LabeledCombo filterTypeCombo{ "TYPE" };
    Dial cutoffDial{ processorRef.apvts, quelo::ids::cutoff, "CUTOFF" };
    Dial resonanceDial{ processorRef.apvts, quelo::ids::resonance, "RESONANCE" };
    Dial egIntDial{ processorRef.apvts, quelo::ids::egInt, "EG INT" };
    Dial driveDial{ processorRef.apvts, quelo::ids::drive, "DRIVE" };
    LabeledCombo fx1TypeCombo{ "FX1 TYPE" };
    Dial fx1Edit1Dial{ processorRef.apvts, quelo::ids::fx1Edit1, "FX EDIT 1" };
    Dial fx1Edit2Dial{ processorRef.apvts, quelo::ids::fx1Edit2, "FX EDIT 2" };
    LabeledCombo fx2TypeCombo{ "FX2 TYPE" };
    Dial fx2Edit1Dial{ processorRef.apvts, quelo::ids::fx2Edit1, "FX EDIT 1" };
    Dial fx2Edit2Dial{ processorRef.apvts, quelo::ids::fx2Edit2, "FX EDIT 2" };
    LabeledCombo fx3TypeCombo{ "FX3 TYPE" };
    Dial fx3Edit1Dial{ processorRef.apvts, quelo::ids::fx3Edit1, "FX EDIT 1" };
    Dial fx3Edit2Dial{ processorRef.apvts, quelo::ids::fx3Edit2, "FX EDIT 2" };
    LabeledCombo fxSelectCombo{ "FX SELECT" };
    LabeledCombo fxChainCombo{ "FX CHAIN" };

    std::unique_ptr<Tree::ComboBoxAttachment> oscTypeAttachment, rollTypeAttachment, filterTypeAttachment,
        modTypeAttachment, modDestAttachment, fx1TypeAttachment, fx2TypeAttachment, fx3TypeAttachment,
        fxSelectAttachment, fxChainAttachment;
    std::unique_ptr<Tree::ButtonAttachment> ampEgAttachment, rollAttachment, bpmSyncAttachment;

    /** Sees the change gestures on "oscType". The type selector changes both when the user picks a
        type, which its attachment writes inside a gesture, and when the attachment shows a type set
        elsewhere; only the first may reset the wave. */
    class GestureWatcher : private juce::AudioProcessorParameter::Listener
    {
    public:
        /** Gestures that MIDI learn opens to tell of a controller's move are no choice made here. */
        GestureWatcher(juce::AudioProcessorParameter* watched, const quelo::MidiLearn& midiLearn);
        ~GestureWatcher() override;
        /** True once after a gesture has ended. */
        bool takeEndedGesture() { return gestureEnded.exchange(false); }

    private:
        void parameterValueChanged(int, float) override {}
        void parameterGestureChanged(int, bool starting) override;

        juce::AudioProcessorParameter* parameter;
        const quelo::MidiLearn& learn;
        std::atomic<bool> gestureEnded{ false };
    };
    GestureWatcher oscTypeGestures{ processorRef.apvts.getParameter(quelo::ids::oscType), processorRef.getMidiLearn() };
    // Hosts and the standalone app show tooltips only through a window made for them; a child of
    // this window, so that it lives and dies with it.
    juce::TooltipWindow tooltipWindow{ this, 600 };
    bool applyingSound = false;

    /** Cancels a pending learn at any click in the window. */
    class LearnCanceller final : public juce::MouseListener
    {
    public:
        explicit LearnCanceller(ZYRVSTAudioProcessorEditor& window) : editor(window) {}
        void mouseDown(const juce::MouseEvent&) override { editor.cancelMidiLearn(); }

    private:
        ZYRVSTAudioProcessorEditor& editor;
    };
    LearnCanceller learnCanceller{ *this };
    std::array<juce::Component*, quelo::audioParameterCount> learnableControls{}; // by parameter
    juce::uint32 shownLearnChanges = 0;
    std::optional<quelo::AudioParameter> shownLearning;

    int lastOscType = -1;
    int lastWave = -1;
    std::weak_ptr<const zyr::Engine::PcmBank> lastPcmBank; // the bank whose slots the wave list marks
    std::array<int, 3> lastFxType{ -1, -1, -1 };
    int lastFxRoute = -1;
    bool updatingWaveBox = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZYRVSTAudioProcessorEditor)
};
