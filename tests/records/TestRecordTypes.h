#pragma once

#include "RecordsFixture.h"

#include "records/PXR_ActiveRecord_DatabaseAdapter.h"

// Record classes and connections that only some tests need.

// Properties that qualify, or not, for the same columns.
class clsT_Props : public PXR_ActiveRecord::Base {
    PXR_ACTIVE_RECORD(clsT_Props, "gTest.clsT_Props", PXR_ActiveRecord::Base)
public:
    QString plain, xother, m_idcode, m_code, SUpper;
    static void DeclareFields(PXR_ActiveRecord::FieldDeclarations<clsT_Props>& f) {
        f.Add("", "plain", &clsT_Props::plain)
            .Add("x", "other", &clsT_Props::xother)
            .Add("m_id", "code", &clsT_Props::m_idcode)
            .Add("m_", "code", &clsT_Props::m_code)
            .Add("S", "Upper", &clsT_Props::SUpper);
    }
};

// Maps two of the three columns of t_extra.
class clsT_Partial : public PXR_ActiveRecord::Base {
    PXR_ACTIVE_RECORD(clsT_Partial, "gTest.clsT_Partial", PXR_ActiveRecord::Base)
public:
    qint64 iextra_id = 0;
    QString scovered;
    static void DeclareFields(PXR_ActiveRecord::FieldDeclarations<clsT_Partial>& f) {
        f.Add("i", "extra_id", &clsT_Partial::iextra_id).Add("s", "covered", &clsT_Partial::scovered);
    }
};

// A subclass of a registered class, with nothing of its own.
class clsT_LogChild : public clsT_Log {
    PXR_ACTIVE_RECORD(clsT_LogChild, "gTest.clsT_LogChild", clsT_Log)
};

// A record class without a parameterless constructor.
class clsT_NoDefault : public PXR_ActiveRecord::Base {
    PXR_ACTIVE_RECORD(clsT_NoDefault, "gTest.clsT_NoDefault", PXR_ActiveRecord::Base)
public:
    explicit clsT_NoDefault(int) {}
    qint64 inodefault_id = 0;
    QString sname;
    static void DeclareFields(PXR_ActiveRecord::FieldDeclarations<clsT_NoDefault>& f) {
        f.Add("i", "nodefault_id", &clsT_NoDefault::inodefault_id).Add("s", "name", &clsT_NoDefault::sname);
    }
};

// A connection of a kind the record layer does not serve.
class OtherDatabase : public Database {
public:
    QString className() const override { return QStringLiteral("OtherDatabase"); }
    void Commit() override {}
    void Rollback() override {}
    void SQLExecute(const QString&, const QVariantList& = {}) override {}
    RecordSet SQLSelect(const QString&, const QVariantList& = {}) override { return RecordSet(); }
    PreparedStatement Prepare(const QString&) override { return PreparedStatement(); }
    RecordSet FieldSchema(const QString&) override { return RecordSet(); }
    RecordSet TableSchema() override { return RecordSet(); }
};

// An adapter over any connection, to put a foreign one in front of the record layer.
class PlainAdapter : public PXR_ActiveRecord::DatabaseAdapter {
public:
    explicit PlainAdapter(Database* db) : mDb(db) {}
    Database* Db() const override { return mDb; }

private:
    Database* mDb;
};
