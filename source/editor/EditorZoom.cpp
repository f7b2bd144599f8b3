#include "editor/EditorTexts.h"
#include "editor/PluginEditor.h"
#include "editor/WindowSettings.h"

void ZYRVSTAudioProcessorEditor::setScaleFactor(float newHostScale)
{
    hostScale = std::isfinite(newHostScale) && newHostScale > 0.0f ? newHostScale : 1.0f;
    if (scalesItself)
        applyScale();
}

void ZYRVSTAudioProcessorEditor::applyScale()
{
    juce::AudioProcessorEditor::setScaleFactor(hostScale * (float) zoomPercent / 100.0f);
}

juce::PopupMenu ZYRVSTAudioProcessorEditor::zoomMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader(quelo::editortext::zoomMenuTitle);
    for (const int percent : quelo::windowsettings::zoomChoices)
        menu.addItem(percent, quelo::editortext::zoomChoice(percent), true, percent == zoomPercent);
    return menu;
}

void ZYRVSTAudioProcessorEditor::mouseDown(const juce::MouseEvent& event)
{
    const bool onBackground = event.eventComponent == this || dynamic_cast<Section*>(event.eventComponent) != nullptr;
    if (!onBackground || !event.mods.isPopupMenu())
        return;
    zoomMenu().showMenuAsync(juce::PopupMenu::Options()
                                 .withTargetComponent(event.eventComponent)
                                 .withTargetScreenArea({ event.getScreenX(), event.getScreenY(), 1, 1 }),
                             [window = juce::Component::SafePointer<ZYRVSTAudioProcessorEditor>(this)](int chosen)
                             {
                                 if (window != nullptr && chosen > 0)
                                     window->zoomChosen(chosen);
                             });
}

void ZYRVSTAudioProcessorEditor::zoomChosen(int percent)
{
    if (std::find(quelo::windowsettings::zoomChoices.begin(), quelo::windowsettings::zoomChoices.end(), percent) ==
        quelo::windowsettings::zoomChoices.end())
        return;
    zoomPercent = percent;
    // Remembered for the next window, in this host or another; a settings file that cannot be
    // written only means the next window opens at 100 %.
    quelo::windowsettings::saveZoom(quelo::windowsettings::settingsFile(), percent);
    if (onZoomChosen != nullptr)
        onZoomChosen(percent);
    else if (scalesItself)
    {
        applyScale();
        tellHostTheSizeChanged(*this);
    }
}

void ZYRVSTAudioProcessorEditor::tellHostTheSizeChanged(juce::Component& window)
{
    // A new transform is no resize to JUCE, and its LV2 wrapper sizes the host's window only on a
    // resize; a resize there and back makes it measure the window again, transform included.
    const auto size = window.getBounds();
    window.setSize(size.getWidth() + 1, size.getHeight());
    window.setSize(size.getWidth(), size.getHeight());
}
