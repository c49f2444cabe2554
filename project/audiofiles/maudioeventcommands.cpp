#include "project/audiofiles/maudioeventcommands.h"

#include <cmath>
#include <utility>

#include "foundation/object/cmclassinfo.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/paudioclip.h"
#include "project/mcontext.h"
#include "project/mdatanode.h"

CM_REGISTER_CLASS(MAudioVolumeCommand, 0)
CM_REGISTER_CLASS(MAEDescriptionCommand, 0)
CM_REGISTER_CLASS(MFadeInLengthCommand, 0)
CM_REGISTER_CLASS(MFadeOutLengthCommand, 0)
CM_REGISTER_CLASS(MAudioClipReplaceCommand, 0)
CM_REGISTER_CLASS(PAudioPitchCommand, 0)
CM_REGISTER_CLASS(PAudioClipTransposeLockCommand, 0)
CM_REGISTER_CLASS(PAudioRootKeyCommand, 0)
CM_REGISTER_CLASS(MCrossfadeCommand, 0)
CM_REGISTER_CLASS(MCrossFadeRemoveCommand, 0)

namespace {

void markAudioEventChanged(MEvent* event, MDataNode* container)
{
    if (container && event) {
        container->includeEvent(event, true);
        container->deferChanged(1);
    }
}

} // namespace

MAudioVolumeCommand::MAudioVolumeCommand(MEvent* event, MDataNode* container, float gain)
    : MElementCommand(event, container), m_gain(gain)
{
}

void MAudioVolumeCommand::execute()
{
    auto* event = castTo<MAudioEvent>(m_object);
    const float previous = event ? event->getVolume() : 0.0f;
    if (!event || previous == m_gain || !event->setVolume(m_gain)) {
        setFlag(kUndoable, false);
        return;
    }
    m_gain = previous;
    markAudioEventChanged(event, m_container);
}

MAEDescriptionCommand::MAEDescriptionCommand(MEvent* event, MDataNode* container, const char* text)
    : MElementCommand(event, container), m_text(text ? text : "")
{
}

void MAEDescriptionCommand::execute()
{
    auto* event = castTo<MAudioEvent>(m_object);
    const char* present = event ? event->getDescription() : nullptr;
    std::string previous = present ? present : "";
    if (!event || previous == m_text) {
        setFlag(kUndoable, false);
        return;
    }
    event->setDescription(m_text.c_str());
    m_text = std::move(previous);
    markAudioEventChanged(event, m_container);
}

MFadeInLengthCommand::MFadeInLengthCommand(MEvent* event, MDataNode* container, double length)
    : MElementCommand(event, container), m_length(length)
{
}

void MFadeInLengthCommand::execute()
{
    auto* event = castTo<MAudioEvent>(m_object);
    const double previous = event ? event->getFadeInLength() : 0.0;
    if (!event || previous == m_length || !event->setFadeInLength(m_length)) {
        setFlag(kUndoable, false);
        return;
    }
    m_length = previous;
    markAudioEventChanged(event, m_container);
}

MFadeOutLengthCommand::MFadeOutLengthCommand(MEvent* event, MDataNode* container, double length)
    : MElementCommand(event, container), m_length(length)
{
}

void MFadeOutLengthCommand::execute()
{
    auto* event = castTo<MAudioEvent>(m_object);
    const double previous = event ? event->getFadeOutLength() : 0.0;
    if (!event || previous == m_length || !event->setFadeOutLength(m_length)) {
        setFlag(kUndoable, false);
        return;
    }
    m_length = previous;
    markAudioEventChanged(event, m_container);
}

PAudioPitchCommand::PAudioPitchCommand(MEvent* event, MDataNode* container, double factor)
    : MElementCommand(event, container), m_factor(factor)
{
}

void PAudioPitchCommand::execute()
{
    auto* event = castTo<MAudioEvent>(m_object);
    const double previous = event ? event->getPitchFactor() : 1.0;
    if (!event || previous == m_factor || !event->setPitchFactor(m_factor)) {
        setFlag(kUndoable, false);
        return;
    }
    m_factor = previous;
    markAudioEventChanged(event, m_container);
}

PAudioClipTransposeLockCommand::PAudioClipTransposeLockCommand(PAudioClip* clip, bool lock)
    : m_clip(clip), m_lock(lock)
{
    if (m_clip)
        m_clip->addReference();
}

PAudioClipTransposeLockCommand::PAudioClipTransposeLockCommand(const PAudioClipTransposeLockCommand& other)
    : MCommand(other), m_clip(other.m_clip), m_lock(other.m_lock)
{
    if (m_clip)
        m_clip->addReference();
}

PAudioClipTransposeLockCommand::~PAudioClipTransposeLockCommand()
{
    if (m_clip)
        m_clip->releaseReference();
}

void PAudioClipTransposeLockCommand::execute()
{
    if (!m_clip || m_clip->isTransposeLocked() == m_lock) {
        setFlag(kUndoable, false);
        return;
    }
    m_clip->setTransposeLocked(m_lock);
    m_lock = !m_lock;
}

void PAudioClipTransposeLockCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    (void)objects;
    addTarget(containers, m_clip);
}

PAudioRootKeyCommand::PAudioRootKeyCommand(PAudioClip* clip, int32_t key) : m_clip(clip), m_key(key)
{
    if (m_clip)
        m_clip->addReference();
}

PAudioRootKeyCommand::PAudioRootKeyCommand(const PAudioRootKeyCommand& other)
    : MCommand(other), m_clip(other.m_clip), m_key(other.m_key)
{
    if (m_clip)
        m_clip->addReference();
}

PAudioRootKeyCommand::~PAudioRootKeyCommand()
{
    if (m_clip)
        m_clip->releaseReference();
}

void PAudioRootKeyCommand::execute()
{
    if (!m_clip || m_clip->getRootKey() == m_key) {
        setFlag(kUndoable, false);
        return;
    }
    const int32_t previous = m_clip->getRootKey();
    m_clip->setRootKey(m_key);
    m_key = previous;
}

void PAudioRootKeyCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    (void)objects;
    addTarget(containers, m_clip);
}

MAudioClipReplaceCommand::MAudioClipReplaceCommand(MEvent* event, MDataNode* container, PAudioClip* clip,
                                                   int32_t mode)
    : MElementCommand(event, container), m_clip(clip), m_mode(mode)
{
    if (m_clip)
        m_clip->addReference();
}

MAudioClipReplaceCommand::MAudioClipReplaceCommand(const MAudioClipReplaceCommand& other)
    : MElementCommand(other), m_clip(other.m_clip), m_mode(other.m_mode)
{
    if (m_clip)
        m_clip->addReference();
}

MAudioClipReplaceCommand::~MAudioClipReplaceCommand()
{
    if (m_clip)
        m_clip->releaseReference();
}

void MAudioClipReplaceCommand::execute()
{
    auto* event = castTo<MAudioEvent>(m_object);
    PAudioClip* previous = event ? event->getClip() : nullptr;
    if (!event || previous == m_clip) {
        setFlag(kUndoable, false);
        return;
    }
    // The event's reference to its old clip goes when it attaches the new one: keep it for undo.
    if (previous)
        previous->addReference();
    if (!event->attach(m_clip)) {
        if (previous)
            previous->releaseReference();
        setFlag(kUndoable, false);
        return;
    }
    if (m_clip)
        m_clip->releaseReference();
    m_clip = previous;
    markAudioEventChanged(event, m_container);
}

MCrossfadeCommand::MCrossfadeCommand(MEvent* event, MEvent* other, MContext* context, int32_t mode)
    : MElementCommand(event, context ? context->getNode() : nullptr),
      m_other(Orvantide::IPtr<MEvent>::share(other)),
      m_mode(mode)
{
}

void MCrossfadeCommand::execute()
{
    auto* event = castTo<MAudioEvent>(m_object);
    auto* other = castTo<MAudioEvent>(m_other.get());
    if (!event || !other || other == event || event->getCrossfadeNext() == other) {
        setFlag(kUndoable, false);
        return;
    }
    m_oldNext = Orvantide::IPtr<MEvent>::share(event->getCrossfadeNext());
    m_oldPrevious = Orvantide::IPtr<MEvent>::share(other->getCrossfadePrevious());
    event->linkCrossfade(other);
    markAudioEventChanged(event, m_container);
    markAudioEventChanged(other, m_container);
}

void MCrossfadeCommand::undo()
{
    auto* event = castTo<MAudioEvent>(m_object);
    auto* other = castTo<MAudioEvent>(m_other.get());
    if (!event || !other)
        return;
    event->linkCrossfade(castTo<MAudioEvent>(m_oldNext.get()));
    if (auto* previous = castTo<MAudioEvent>(m_oldPrevious.get()))
        previous->linkCrossfade(other);
    markAudioEventChanged(event, m_container);
    markAudioEventChanged(other, m_container);
}

MCrossFadeRemoveCommand::MCrossFadeRemoveCommand(MEvent* event, MDataNode* container)
    : MElementCommand(event, container)
{
}

void MCrossFadeRemoveCommand::execute()
{
    auto* event = castTo<MAudioEvent>(m_object);
    MAudioEvent* next = event ? event->getCrossfadeNext() : nullptr;
    if (!next) {
        setFlag(kUndoable, false);
        return;
    }
    m_oldNext = Orvantide::IPtr<MEvent>::share(next);
    event->linkCrossfade(nullptr);
    markAudioEventChanged(event, m_container);
}

void MCrossFadeRemoveCommand::undo()
{
    auto* event = castTo<MAudioEvent>(m_object);
    if (event && m_oldNext)
        event->linkCrossfade(castTo<MAudioEvent>(m_oldNext.get()));
    markAudioEventChanged(event, m_container);
}
