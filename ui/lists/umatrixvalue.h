#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/value/uintvalue.h"
#include "ui/lists/umatrixdef.h"

class UMatrixValue;

// What a matrix value's user supplies: the cells' texts and flags by row and column name.
// Answers 0 on success.
class UMatrixCellModel : public CmObject {
    CM_DECLARE_CLASS(UMatrixCellModel, CmObject)
public:
    virtual int32_t getText(int32_t row, const char* column, std::string& text);
    virtual int32_t setText(int32_t row, const char* column, const char* text);
    virtual int32_t getFlag(int32_t row, const char* column, bool& flag);
    virtual int32_t setFlag(int32_t row, const char* column, bool flag);
};

// One column of a matrix value: the name the model is asked by, the kind in the low 16 bits
// (1 text, 2 row number, 4 colour, 8 check mark, 16 picture) with kEditable and kNeedsConsent
// above, the width, and the picture of a picture column.
class UPlugColDef : public CmObject {
    CM_DECLARE_CLASS(UPlugColDef, CmObject)
public:
    static constexpr uint32_t kEditable = 0x10000;
    static constexpr uint32_t kNeedsConsent = 0x20000;

    UPlugColDef() = default;
    UPlugColDef(const char* name, uint32_t flags, int32_t width, CmObject* picture);
    UPlugColDef(const UPlugColDef& other) = default;

    std::string name;
    uint32_t flags = 0;
    int32_t width = 0;
    Orvantide::IPtr<CmObject> picture;
};

// The definition a matrix value owns: columns by name, a row count kept while no view is attached,
// and a cell model the cells are asked from. UI thread.
class UPlugMatrixDef : public UMatrixDef {
    CM_DECLARE_CLASS(UPlugMatrixDef, UMatrixDef)
public:
    UPlugMatrixDef() = default;
    explicit UPlugMatrixDef(UMatrixValue* owner) : m_owner(owner) {}
    UPlugMatrixDef(const UPlugMatrixDef& other);
    ~UPlugMatrixDef() override = default;

    UPlugColDef* addColumn(const char* name, uint32_t flags, int32_t width, CmObject* picture);
    // The first column of that name (case ignored); -1 when none.
    int32_t findColumn(const char* name) const;
    int32_t countColumns() const { return static_cast<int32_t>(m_columns.size()); }
    UPlugColDef* getColumn(int32_t index) const;

    UMatrixCellModel* getModel() const { return m_model.get(); }
    void setModel(UMatrixCellModel* model) { m_model = Orvantide::IPtr<UMatrixCellModel>::share(model); }
    int32_t getStoredRowCount() const { return m_rowCount; }
    void setStoredRowCount(int32_t count) { m_rowCount = count < 0 ? 0 : count; }
    UMatrixValue* getOwner() const { return m_owner; }
    void setOwner(UMatrixValue* owner) { m_owner = owner; }

    // The model's answers; null / false without a model or on failure.
    const char* getText(int32_t row, const char* column);
    bool setText(int32_t row, const char* column, const char* text);
    bool getFlag(int32_t row, const char* column);
    bool setFlag(int32_t row, const char* column, bool flag);

    // An attached view takes the stored row count.
    void setMatrixView(UMatrixView* view) override;
    // The owner value follows the view's selection.
    bool selectRow(int32_t row) override;

private:
    Orvantide::IPtr<UMatrixCellModel> m_model;
    UMatrixValue* m_owner = nullptr; // not owned: it owns us
    std::vector<Orvantide::IPtr<UPlugColDef>> m_columns;
    int32_t m_rowCount = 0;
    std::string m_lastText;
};

// An integer value that is the selected row of a matrix view, for code that fills and watches a
// table without knowing its view classes: it owns the definition (columns and cell model) that a
// skin's "matrix" element puts into its view. UI thread.
class UMatrixValue : public UIntValue {
    CM_DECLARE_CLASS(UMatrixValue, UIntValue)
public:
    UMatrixValue();
    UMatrixValue(const UMatrixValue& other);
    ~UMatrixValue() override;

    UPlugMatrixDef* getMatrixDef() const { return m_definition.get(); }

    // The view's first selected row; 0 without a view.
    int32_t getValue() const override;
    // Selects the row in the view.
    void setValue(int32_t row) override;
    int32_t getMin() const override { return 0; }
    void setMin(int32_t minimum) override { (void)minimum; }
    int32_t getMax() const override { return getRowCount() - 1; }
    void setMax(int32_t maximum) override { setRowCount(maximum + 1); }

    void setModel(UMatrixCellModel* model) { m_definition->setModel(model); }
    // The same count redraws every row; another one is set on the view and kept.
    void setRowCount(int32_t count);
    void showRow(int32_t row);
    // -1: every row.
    void selectRow(int32_t row);
    void deselectRow(int32_t row);
    // The view's count, else the stored one.
    int32_t getRowCount() const;
    bool isRowSelected(int32_t row) const;
    // -1 without a view or without a selection.
    int32_t getSelectedRow() const;

    // The selection moved in the view: watchers hear of it.
    void selectionChanged(int32_t row);

private:
    Orvantide::IPtr<UPlugMatrixDef> m_definition;
};
