#pragma once

#include <cstdint>
#include <string>

#include "foundation/text/cmbuffer.h"
#include "foundation/value/uvalue.h"

class UTextEditorView;

// The text of a text editor while no editor may show it: 8-bit bytes (taken from an editor they end
// with a NUL the length counts), the caret position to restore, and the one editor showing it
// (not retained). Stored as attributes ("Data" a copy of the bytes, "Cursor") and in binary object
// archives (the byte buffer, then the cursor and two zero words). UI thread.
class UTextEditorBuffer : public CmBuffer {
    CM_DECLARE_CLASS(UTextEditorBuffer, CmBuffer)
public:
    UTextEditorBuffer() = default;
    // Bytes, view and cursor.
    UTextEditorBuffer(const UTextEditorBuffer& other) = default;

    void setView(UTextEditorView* view) { m_view = view; }
    void clearView() { m_view = nullptr; }
    UTextEditorView* getView() const { return m_view; }
    void setCursor(int32_t cursor) { m_cursor = cursor; }
    int32_t getCursor() const { return m_cursor; }

    // The bytes up to the first NUL.
    std::string getText() const;
    // The text and its NUL; cursor 0.
    [[nodiscard]] bool setText(const char* text);
    // The bytes into the attached view.
    void showInView();
    // The view's text into the bytes; cursor 0.
    void takeFromView(bool stripCR);

    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    UTextEditorView* m_view = nullptr;
    int32_t m_cursor = 0;
};

// The value of a text editor: a UValue holding a buffer (retained), which copies share. Its text is
// the buffer's; setString writes the buffer and shows the text in the buffer's editor.
class UTextEditorValue : public UValue {
    CM_DECLARE_CLASS(UTextEditorValue, UValue)
public:
    // Null: a new empty buffer.
    explicit UTextEditorValue(UTextEditorBuffer* buffer = nullptr);
    // The same buffer.
    UTextEditorValue(const UTextEditorValue& other);
    ~UTextEditorValue() override;

    UTextEditorBuffer* getBuffer() const { return m_buffer; }
    // Releases the old buffer and retains the new one (null: a new empty buffer).
    void setBuffer(UTextEditorBuffer* buffer);

    void toString(Orvantide::String& text) const override;
    void setString(const char* text) override;

private:
    UTextEditorBuffer* m_buffer = nullptr;   // one reference
};
