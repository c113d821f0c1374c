#!/usr/bin/env python3
"""Writes the fixture maps 850_004010.json, 837_005010X222A1.json and the acknowledgment maps
999_005010X231A1.json and 997_004010.json in the map JSON format.

The maps are described below as trees; this script numbers the terms depth first (each segment
followed by its elements), gives every definition an id hashed from its place so that two maps
never share one, and writes compact JSON. Run it again after editing a tree.
"""
import json
import os
import sys


def fnv32(text):
    h = 0x811C9DC5
    for b in text.encode():
        h = ((h ^ b) * 0x01000193) & 0xFFFFFFFF
    return h - (1 << 32) if h >= (1 << 31) else h


# Tree nodes -----------------------------------------------------------------------------------

def el(ref, name, typ, mn, mx, usage="O", codes=None, rep="1"):
    return {"k": 2, "ref": ref, "name": name, "typ": typ, "min": mn, "max": mx, "u": usage,
            "codes": codes, "r": rep}


def comp(ref, name, usage, parts, rep="1"):
    return {"k": 4, "ref": ref, "name": name, "u": usage, "parts": parts, "r": rep}


def seg(tag, usage, rep, elements, name=None, fc=None, sc=None, rules=None):
    return {"k": 5, "tag": tag, "u": usage, "r": rep, "els": elements, "name": name or tag,
            "fc": fc, "sc": sc, "rules": rules}


def loop(tag, usage, rep, children, name=None):
    return {"k": 6, "tag": tag, "u": usage, "r": rep, "kids": children,
            "name": name or "Loop" + tag}


def group_all(tag, usage, rep, children, name):
    return {"k": 7, "tag": tag, "u": usage, "r": rep, "kids": children, "name": name}


class MapWriter:
    FIRST_ORDINAL = 44  # after the envelope terms of the control map

    def __init__(self, key):
        self.key = key
        self.codes, self.elements, self.composites = {}, {}, {}
        self.segments, self.groups, self.terms = {}, {}, {}
        self.next = self.FIRST_ORDINAL
        self.ordinal_of = {}

    def ident(self, kind, path):
        return fnv32(self.key + "|" + kind + "|" + path)

    def take(self):
        o = self.next
        self.next += 1
        return o

    def term(self, o, ident, level, kind, pos, usage, rep, name, parent):
        self.terms[str(o)] = {"Id": ident, "L": level, "T": kind, "O": o, "P": pos, "U": usage,
                              "R": rep, "D": name, "PId": parent}

    def element(self, node, path, level, pos, parent):
        o = self.take()
        ident = self.ident("E", path)
        self.elements[str(ident)] = {"Tag": node["ref"], "Min": node["min"], "Max": node["max"],
                                     "T": node["typ"]}
        if node["codes"] is not None:
            self.codes[str(ident)] = {"C": "," + ",".join(node["codes"]) + ",", "P": None}
        self.term(o, ident, level, 2, pos, node["u"], node["r"], f'{node["name"]}_{pos}', parent)
        return o, ident

    def segment(self, node, path, level, pos, parent):
        o = self.take()
        self.ordinal_of[path] = o
        ident = self.ident("S", path)
        self.term(o, ident, level, 5, pos, node["u"], node["r"], node["name"], parent)
        children, ids = [], []
        for i, e in enumerate(node["els"], 1):
            epath = f"{path}/{i}"
            if e["k"] == 2:
                eo, eid = self.element(e, epath, level + 1, i, o)
            else:
                eo = self.take()
                eid = self.ident("C", epath)
                self.term(eo, eid, level + 1, 4, i, e["u"], e["r"], f'{e["name"]}_{i}', o)
                parts = [self.element(p, f"{epath}/{j}", level + 2, j, eo)[0]
                         for j, p in enumerate(e["parts"], 1)]
                self.composites[str(eid)] = {"Tag": e["ref"], "Rules": None, "S": parts}
            children.append(eo)
            ids.append(eid)
        fc = ids[2 if node["tag"] == "HL" else 0] if node["fc"] else 0
        sc = ids[1] if node["sc"] else 0
        self.segments[str(ident)] = {"Tag": node["tag"], "FC": fc, "SC": sc,
                                     "Rules": node["rules"], "SeqC": None, "S": children}
        return o

    def node(self, node, path, level, pos, parent):
        if node["k"] == 5:
            return self.segment(node, path, level, pos, parent)
        o = self.take()
        ident = self.ident("G", path)
        self.term(o, ident, level, node["k"], pos, node["u"], node["r"], node["name"], parent)
        kids = [self.node(k, f"{path}/{k.get('name')}", level + 1, i, o)
                for i, k in enumerate(node["kids"], 1)]
        self.groups[str(ident)] = {"Tag": node["tag"], "S": kids}
        return o

    def build(self, version, model, typ, tree, rules):
        top = [self.node(n, n["name"], 0, i, 0) for i, n in enumerate(tree, 1)]
        message = {"Format": "X12", "Version": version, "Model": model, "Type": typ, "S": top}
        return {"Codes": self.codes, "Elements": self.elements, "Composites": self.composites,
                "Segments": self.segments, "Groups": self.groups, "Messages": {typ: message},
                "Terms": self.terms,
                "Rules": [{"Id": k, "SubRules": [{"Elements": [self.ordinal_of[p]] + pos}
                                                 for p, pos in subs]} for k, subs in rules],
                "OrdinalIndex": self.next}


# Shared segment shapes ----------------------------------------------------------------------

AN, ID, NUM, R, DT, TM = "X12_AN", "X12_ID", "X12_N0", "X12_R", "X12_DT", "X12_TM"


def st(): return seg("ST", "M", "1", [el("143", "TransactionSetIdentifierCode", ID, 3, 3, "M"),
                                      el("329", "TransactionSetControlNumber", AN, 4, 9, "M"),
                                      el("1705", "ImplementationConventionReference", AN, 1, 35)])


def se(): return seg("SE", "M", "1", [el("96", "NumberOfIncludedSegments", NUM, 1, 10, "M"),
                                      el("329", "TransactionSetControlNumber", AN, 4, 9, "M")])


def nm1(codes, name, usage="M", rep="1", entity=("1", "2")):
    return seg("NM1", usage, rep, [
        el("98", "EntityIdentifierCode", ID, 2, 3, "M", codes),
        el("1065", "EntityTypeQualifier", ID, 1, 1, "M", list(entity)),
        el("1035", "NameLastOrOrganizationName", AN, 1, 60),
        el("1036", "NameFirst", AN, 1, 35), el("1037", "NameMiddle", AN, 1, 25),
        el("1038", "NamePrefix", AN, 1, 10), el("1039", "NameSuffix", AN, 1, 10),
        el("66", "IdentificationCodeQualifier", ID, 1, 2),
        el("67", "IdentificationCode", AN, 2, 80)], name=name, fc=True)


def n3(): return seg("N3", "O", "1", [el("166", "AddressInformation", AN, 1, 55, "M"),
                                      el("166", "AddressInformation", AN, 1, 55)])


def n4(): return seg("N4", "O", "1", [el("19", "CityName", AN, 2, 30),
                                      el("156", "StateOrProvinceCode", ID, 2, 2),
                                      el("116", "PostalCode", ID, 3, 15),
                                      el("26", "CountryCode", ID, 2, 3)])


def ref(codes, name, usage="O", rep="1", composite=False):
    els = [el("128", "ReferenceIdentificationQualifier", ID, 2, 3, "M", codes),
           el("127", "ReferenceIdentification", AN, 1, 50), el("352", "Description", AN, 1, 80)]
    if composite:
        els.append(comp("C040", "ReferenceIdentifier", "O", [
            el("128", "ReferenceIdentificationQualifier", ID, 2, 3, "M"),
            el("127", "ReferenceIdentification", AN, 1, 50, "M"),
            el("128", "ReferenceIdentificationQualifier", ID, 2, 3),
            el("127", "ReferenceIdentification", AN, 1, 50)]))
    return seg("REF", usage, rep, els, name=name, fc=codes is not None)


def per(name, rep="1"):
    return seg("PER", "O", rep, [el("366", "ContactFunctionCode", ID, 2, 2, "M"),
                                 el("93", "Name", AN, 1, 60),
                                 el("365", "CommunicationNumberQualifier", ID, 2, 2),
                                 el("364", "CommunicationNumber", AN, 1, 256),
                                 el("365", "CommunicationNumberQualifier", ID, 2, 2),
                                 el("364", "CommunicationNumber", AN, 1, 256)], name=name)


def dtm(rep="10"):
    return seg("DTM", "O", rep, [el("374", "DateTimeQualifier", ID, 3, 3, "M"),
                                 el("373", "Date", DT, 8, 8), el("337", "Time", TM, 4, 8)])


def dtp(code, name, usage="O"):
    return seg("DTP", usage, "1", [el("374", "DateTimeQualifier", ID, 3, 3, "M", [code]),
                                   el("1250", "DateTimePeriodFormatQualifier", ID, 2, 3, "M",
                                      ["D8", "RD8"]),
                                   el("1251", "DateTimePeriod", AN, 1, 35, "M")],
               name=name, fc=True)


def amt(codes, name, usage="O"):
    return seg("AMT", usage, "1", [el("522", "AmountQualifierCode", ID, 1, 3, "M", codes),
                                   el("782", "MonetaryAmount", R, 1, 18, "M")],
               name=name, fc=True)


def hl(code, name):
    return seg("HL", "M", "1", [el("628", "HierarchicalIdNumber", AN, 1, 12, "M"),
                                el("734", "HierarchicalParentIdNumber", AN, 1, 12),
                                el("735", "HierarchicalLevelCode", ID, 1, 2, "M", [code]),
                                el("736", "HierarchicalChildCode", ID, 1, 1)], name=name, fc=True)


# 850 purchase order, 004010 ------------------------------------------------------------------

def n1_loop(tag, rep, name):
    return loop(tag, "O", rep, [
        seg("N1", "M", "1", [el("98", "EntityIdentifierCode", ID, 2, 3, "M",
                                ["BT", "BY", "SE", "SF", "ST", "VN", "RI"]),
                             el("93", "Name", AN, 1, 60), el("66", "IdentificationCodeQualifier",
                                                               ID, 1, 2),
                             el("67", "IdentificationCode", AN, 2, 80)]),
        seg("N2", "O", "2", [el("93", "Name", AN, 1, 60, "M"), el("93", "Name", AN, 1, 60)]),
        seg("N3", "O", "2", n3()["els"]), n4(), per("PER", ">1")], name=name)


PO850 = [
    st(),
    seg("BEG", "M", "1", [el("353", "TransactionSetPurposeCode", ID, 2, 2, "M"),
                          el("92", "PurchaseOrderTypeCode", ID, 2, 2, "M"),
                          el("324", "PurchaseOrderNumber", AN, 1, 22, "M"),
                          el("328", "ReleaseNumber", AN, 1, 30), el("373", "Date", DT, 8, 8, "M")]),
    seg("CUR", "O", "1", [el("98", "EntityIdentifierCode", ID, 2, 3, "M"),
                          el("100", "CurrencyCode", ID, 3, 3, "M")]),
    group_all("HDRINFO", "O", "1", [
        ref(None, "REF", rep=">1", composite=True),
        per("PER", "3"),
        loop("N9", "O", "1000", [
            seg("N9", "M", "1", [el("128", "ReferenceIdentificationQualifier", ID, 2, 3, "M"),
                                 el("127", "ReferenceIdentification", AN, 1, 50)]),
            seg("MSG", "O", "1000", [el("933", "FreeFormMessageText", AN, 1, 264, "M")])]),
    ], "AllHeaderInformation"),
    dtm(),
    seg("TD5", "O", "12", [el("133", "RoutingSequenceCode", ID, 1, 2),
                           el("66", "IdentificationCodeQualifier", ID, 1, 2),
                           el("67", "IdentificationCode", AN, 2, 80),
                           el("91", "TransportationMethodTypeCode", ID, 1, 2),
                           el("387", "Routing", AN, 1, 35)]),
    n1_loop("N1", "200", "LoopN1"),
    loop("PO1", "M", "100000", [
        seg("PO1", "M", "1", [el("350", "AssignedIdentification", AN, 1, 20),
                              el("330", "QuantityOrdered", R, 1, 15),
                              el("355", "UnitOrBasisForMeasurementCode", ID, 2, 2),
                              el("212", "UnitPrice", R, 1, 17),
                              el("639", "BasisOfUnitPriceCode", ID, 2, 2),
                              el("235", "ProductServiceIdQualifier", ID, 2, 2),
                              el("234", "ProductServiceId", AN, 1, 48),
                              el("235", "ProductServiceIdQualifier", ID, 2, 2),
                              el("234", "ProductServiceId", AN, 1, 48)]),
        seg("PO4", "O", ">1", [el("356", "Pack", NUM, 1, 6), el("357", "Size", R, 1, 8),
                               el("355", "UnitOrBasisForMeasurementCode", ID, 2, 2)]),
        loop("PID", "O", "1000", [
            seg("PID", "M", "1", [el("349", "ItemDescriptionType", ID, 1, 1, "M"),
                                  el("750", "ProductProcessCharacteristicCode", ID, 2, 3),
                                  el("559", "AgencyQualifierCode", ID, 2, 2),
                                  el("751", "ProductDescriptionCode", AN, 1, 12),
                                  el("352", "Description", AN, 1, 80)]),
            seg("MEA", "O", "10", [el("737", "MeasurementReferenceIdCode", ID, 2, 2),
                                   el("738", "MeasurementQualifier", ID, 1, 3),
                                   el("739", "MeasurementValue", R, 1, 20),
                                   comp("C001", "CompositeUnitOfMeasure", "O", [
                                       el("355", "UnitOrBasisForMeasurementCode", ID, 2, 2, "M"),
                                       el("1018", "Exponent", R, 1, 15),
                                       el("649", "Multiplier", R, 1, 10)])])]),
        ref(None, "REF", rep=">1"),
        dtm(),
        n1_loop("N1", "200", "LoopN1Item"),
    ]),
    loop("CTT", "O", "1", [
        seg("CTT", "M", "1", [el("354", "NumberOfLineItems", NUM, 1, 6, "M"),
                              el("347", "HashTotal", R, 1, 10)]),
        amt(["TT"], "AMT", usage="O")]),
    se(),
]


# 837 professional claim, 005010X222A1 --------------------------------------------------------

def hi(codes, name, usage="O"):
    pieces = [comp("C022", "HealthCareCodeInformation", "M" if i == 1 else "O", [
        el("1270", "CodeListQualifierCode", ID, 1, 3, "M", codes if i == 1 else None),
        el("1271", "IndustryCode", AN, 1, 30, "M")]) for i in range(1, 13)]
    seg_ = seg("HI", usage, "1", pieces, name=name, fc=False)
    return seg_


def provider():
    return seg("PRV", "O", "1", [el("1221", "ProviderCode", ID, 1, 3, "M"),
                                 el("128", "ReferenceIdQualifier", ID, 2, 3),
                                 el("127", "ReferenceIdentification", AN, 1, 50)])


def sbr():
    return seg("SBR", "M", "1", [
        el("1138", "PayerResponsibilitySequenceNumberCode", ID, 1, 1, "M"),
        el("1069", "IndividualRelationshipCode", ID, 2, 2),
        el("127", "ReferenceIdentification", AN, 1, 50), el("93", "Name", AN, 1, 60),
        el("1336", "InsuranceTypeCode", ID, 1, 3),
        el("1143", "CoordinationOfBenefitsCode", ID, 1, 1),
        el("1073", "YesNoConditionOrResponseCode", ID, 1, 1),
        el("584", "EmploymentStatusCode", ID, 2, 2),
        el("1032", "ClaimFilingIndicatorCode", ID, 1, 2)])


def claim_loop(suffix):
    return loop("2300", "O", "100", [
        seg("CLM", "M", "1", [
            el("1028", "ClaimSubmittersIdentifier", AN, 1, 38, "M"),
            el("782", "MonetaryAmount", R, 1, 18, "M"), el("1032", "ClaimFilingIndicatorCode",
                                                           ID, 1, 2),
            el("1343", "NonInstitutionalClaimTypeCode", ID, 1, 2),
            comp("C023", "HealthCareServiceLocationInformation", "M", [
                el("1331", "FacilityCodeValue", AN, 1, 2, "M"),
                el("1332", "FacilityCodeQualifier", ID, 1, 2),
                el("1325", "ClaimFrequencyTypeCode", ID, 1, 1)]),
            el("1073", "YesNoConditionOrResponseCode", ID, 1, 1),
            el("1359", "ProviderAcceptAssignmentCode", ID, 1, 1),
            el("1073", "YesNoConditionOrResponseCode", ID, 1, 1),
            el("1363", "ReleaseOfInformationCode", ID, 1, 1),
            el("1351", "PatientSignatureSourceCode", ID, 1, 1),
            comp("C024", "RelatedCausesInformation", "O", [
                el("1362", "RelatedCausesCode", ID, 2, 3, "M"),
                el("1362", "RelatedCausesCode", ID, 2, 3),
                el("1362", "RelatedCausesCode", ID, 2, 3),
                el("156", "StateOrProvinceCode", ID, 2, 2),
                el("26", "CountryCode", ID, 2, 3)]),
            el("1366", "SpecialProgramCode", ID, 2, 3)]),
        dtp("431", "DTP_OnsetOfCurrentIllness"),
        dtp("454", "DTP_InitialTreatment"),
        dtp("304", "DTP_LastSeen"),
        dtp("096", "DTP_Discharge"),
        seg("PWK", "O", "10", [el("755", "ReportTypeCode", ID, 2, 2, "M"),
                               el("756", "ReportTransmissionCode", ID, 1, 2, "M")]),
        amt(["F5"], "AMT_PatientAmountPaid"),
        ref(["G1"], "REF_PriorAuthorization"),
        ref(["F8"], "REF_PayerClaimControlNumber"),
        ref(["9F"], "REF_ReferralNumber"),
        ref(["D9"], "REF_ClaimIdentifier"),
        seg("K3", "O", "10", [el("449", "FixedFormatInformation", AN, 1, 80, "M", rep="10")]),
        seg("NTE", "O", "1", [el("363", "NoteReferenceCode", ID, 3, 3, "M"),
                              el("352", "Description", AN, 1, 80, "M")]),
        hi(["ABK", "BK"], "HI_DiagnosisCode", usage="M"),
        hi(["BP", "BBR"], "HI_ProcedureCode"),
        loop("2310A", "O", "2", [nm1(["DN", "P3"], "NM1", entity=("1",)),
                                 ref(["0B", "1G", "G2"], "REF", rep="3")]),
        loop("2310B", "O", "1", [nm1(["82"], "NM1"), provider(),
                                 ref(["0B", "1G", "G2", "LU"], "REF", rep="4")]),
        loop("2310C", "O", "1", [nm1(["77"], "NM1", entity=("2",)), n3(), n4(),
                                 ref(["G2", "LU"], "REF", rep="3")]),
        loop("2310D", "O", "1", [nm1(["DQ"], "NM1", entity=("1",)),
                                 ref(["0B", "1G", "G2", "LU"], "REF", rep="4")]),
        loop("2310E", "O", "1", [nm1(["PW"], "NM1", entity=("2",)), n3(), n4()]),
        loop("2310F", "O", "1", [nm1(["45"], "NM1", entity=("2",)), n3(), n4()]),
        loop("2320", "O", "10", [
            sbr(),
            seg("CAS", "O", "5", [el("1033", "ClaimAdjustmentGroupCode", ID, 1, 2, "M"),
                                  el("1034", "ClaimAdjustmentReasonCode", ID, 1, 5, "M"),
                                  el("782", "MonetaryAmount", R, 1, 18, "M"),
                                  el("380", "Quantity", R, 1, 15)]),
            amt(["D"], "AMT_PayerPaidAmount"),
            amt(["EAF"], "AMT_RemainingPatientLiability"),
            seg("OI", "M", "1", [el("1032", "ClaimFilingIndicatorCode", ID, 1, 2),
                                 el("1383", "ClaimSubmissionReasonCode", ID, 2, 2),
                                 el("1073", "YesNoConditionOrResponseCode", ID, 1, 1),
                                 el("1351", "PatientSignatureSourceCode", ID, 1, 1),
                                 el("1360", "ProviderAgreementCode", ID, 1, 1),
                                 el("1363", "ReleaseOfInformationCode", ID, 1, 1)]),
            loop("2330A", "M", "1", [nm1(["IL"], "NM1"), n3(), n4()]),
            loop("2330B", "M", "1", [nm1(["PR"], "NM1", entity=("2",)), n3(), n4()]),
            loop("2330C", "O", "2", [nm1(["DN", "P3"], "NM1", entity=("1",)),
                                     ref(["G2"], "REF", rep="3")]),
            loop("2330D", "O", "1", [nm1(["82"], "NM1"), ref(["G2"], "REF", rep="3")]),
            loop("2330E", "O", "1", [nm1(["77"], "NM1", entity=("2",)),
                                     ref(["G2"], "REF", rep="3")]),
            loop("2330F", "O", "1", [nm1(["DQ"], "NM1", entity=("1",)),
                                     ref(["G2"], "REF", rep="3")]),
            loop("2330G", "O", "1", [nm1(["85"], "NM1"), ref(["G2"], "REF", rep="2")]),
        ]),
        loop("2400", "M", "50", [
            seg("LX", "M", "1", [el("554", "AssignedNumber", NUM, 1, 6, "M")]),
            seg("SV1", "M", "1", [
                comp("C003", "CompositeMedicalProcedureIdentifier", "M", [
                    el("235", "ProductServiceIdQualifier", ID, 2, 2, "M"),
                    el("234", "ProductServiceId", AN, 1, 48, "M"),
                    el("1339", "ProcedureModifier", AN, 2, 2),
                    el("1339", "ProcedureModifier", AN, 2, 2),
                    el("1339", "ProcedureModifier", AN, 2, 2),
                    el("1339", "ProcedureModifier", AN, 2, 2),
                    el("352", "Description", AN, 1, 80)]),
                el("782", "MonetaryAmount", R, 1, 18, "M"),
                el("355", "UnitOrBasisForMeasurementCode", ID, 2, 2, "M"),
                el("380", "Quantity", R, 1, 15, "M"),
                el("1331", "FacilityCodeValue", AN, 1, 2),
                el("1365", "ServiceTypeCode", ID, 1, 2),
                comp("C004", "CompositeDiagnosisCodePointer", "M", [
                    el("1328", "DiagnosisCodePointer", NUM, 1, 2, "M"),
                    el("1328", "DiagnosisCodePointer", NUM, 1, 2),
                    el("1328", "DiagnosisCodePointer", NUM, 1, 2),
                    el("1328", "DiagnosisCodePointer", NUM, 1, 2)]),
                el("782", "MonetaryAmount", R, 1, 18),
                el("1073", "YesNoConditionOrResponseCode", ID, 1, 1)]),
            seg("PWK", "O", "10", [el("755", "ReportTypeCode", ID, 2, 2, "M"),
                                   el("756", "ReportTransmissionCode", ID, 1, 2, "M")]),
            dtp("472", "DTP_ServiceDate", usage="M"),
            ref(["6R"], "REF_LineItemControlNumber"),
            amt(["T"], "AMT_SalesTax"),
            seg("NTE", "O", "1", [el("363", "NoteReferenceCode", ID, 3, 3, "M"),
                                  el("352", "Description", AN, 1, 80, "M")]),
            loop("2410", "O", "1", [
                seg("LIN", "M", "1", [el("350", "AssignedIdentification", AN, 1, 20),
                                      el("235", "ProductServiceIdQualifier", ID, 2, 2, "M"),
                                      el("234", "ProductServiceId", AN, 1, 48, "M")]),
                seg("CTP", "M", "1", [el("687", "ClassOfTradeCode", ID, 2, 2),
                                      el("236", "PriceIdentifierCode", ID, 3, 3),
                                      el("212", "UnitPrice", R, 1, 17),
                                      el("380", "Quantity", R, 1, 15),
                                      comp("C001", "CompositeUnitOfMeasure", "M", [
                                          el("355", "UnitOrBasisForMeasurementCode", ID, 2, 2,
                                             "M")])])]),
            loop("2420A", "O", "1", [nm1(["82"], "NM1"), provider(),
                                     ref(["0B", "1G", "G2", "LU"], "REF", rep="20")]),
            loop("2420B", "O", "1", [nm1(["QB"], "NM1"), ref(["0B", "1G", "G2"], "REF", rep="20")]),
            loop("2420C", "O", "1", [nm1(["77"], "NM1", entity=("2",)), n3(), n4(),
                                     ref(["0B", "LU", "G2"], "REF", rep="3")]),
            loop("2420D", "O", "1", [nm1(["DQ"], "NM1", entity=("1",)),
                                     ref(["0B", "1G", "G2"], "REF", rep="20")]),
            loop("2420E", "O", "1", [nm1(["DK"], "NM1", entity=("1",)), n3(), n4(),
                                     ref(["0B", "1G", "G2"], "REF", rep="20"), per("PER")]),
            loop("2420F", "O", "2", [nm1(["DN", "P3"], "NM1", entity=("1",)),
                                     ref(["0B", "1G", "G2"], "REF", rep="20")]),
            loop("2420G", "O", "1", [nm1(["PW"], "NM1", entity=("2",)), n3(), n4()]),
            loop("2420H", "O", "1", [nm1(["45"], "NM1", entity=("2",)), n3(), n4()]),
            loop("2430", "O", "15", [
                seg("SVD", "M", "1", [el("67", "IdentificationCode", AN, 2, 80, "M"),
                                      el("782", "MonetaryAmount", R, 1, 18, "M")]),
                seg("CAS", "O", "5", [el("1033", "ClaimAdjustmentGroupCode", ID, 1, 2, "M"),
                                      el("1034", "ClaimAdjustmentReasonCode", ID, 1, 5, "M"),
                                      el("782", "MonetaryAmount", R, 1, 18, "M")]),
                dtp("573", "DTP_AdjudicationDate", usage="M")]),
            loop("2440", "O", ">1", [
                seg("LQ", "M", "1", [el("1270", "CodeListQualifierCode", ID, 1, 3, "M"),
                                     el("1271", "IndustryCode", AN, 1, 30, "M")]),
                seg("FRM", "M", "99", [el("350", "AssignedIdentification", AN, 1, 20, "M"),
                                       el("1073", "YesNoConditionOrResponseCode", ID, 1, 1),
                                       el("127", "ReferenceIdentification", AN, 1, 50),
                                       el("373", "Date", DT, 8, 8),
                                       el("332", "PercentDecimalFormat", R, 1, 6)])]),
        ]),
    ], name="Loop2300" + suffix)


def subscriber_name():
    return loop("2010BA", "M", "1", [
        nm1(["IL"], "NM1"), n3(), n4(),
        seg("DMG", "O", "1", [el("1250", "DateTimePeriodFormatQualifier", ID, 2, 3, "M"),
                              el("1251", "DateTimePeriod", AN, 1, 35, "M"),
                              el("1068", "GenderCode", ID, 1, 1, "M")]),
        ref(["SY"], "REF_SocialSecurityNumber")])


CLAIM837 = [
    st(),
    seg("BHT", "M", "1", [el("1005", "HierarchicalStructureCode", ID, 4, 4, "M"),
                          el("353", "TransactionSetPurposeCode", ID, 2, 2, "M"),
                          el("127", "ReferenceIdentification", AN, 1, 50, "M"),
                          el("373", "Date", DT, 8, 8, "M"), el("337", "Time", TM, 4, 8, "M"),
                          el("640", "TransactionTypeCode", ID, 2, 2, "M")]),
    loop("1000A", "M", "1", [nm1(["41"], "NM1"), per("PER", "2")]),
    loop("1000B", "M", "1", [nm1(["40"], "NM1", entity=("2",))]),
    loop("2000A", "M", ">1", [
        hl("20", "HL"),
        seg("PRV", "O", "1", [el("1221", "ProviderCode", ID, 1, 3, "M"),
                              el("128", "ReferenceIdQualifier", ID, 2, 3, "M"),
                              el("127", "ReferenceIdentification", AN, 1, 50, "M")]),
        seg("CUR", "O", "1", [el("98", "EntityIdentifierCode", ID, 2, 3, "M"),
                              el("100", "CurrencyCode", ID, 3, 3, "M")]),
        loop("2010AA", "M", "1", [nm1(["85"], "NM1"), n3(), n4(),
                                  ref(["EI", "SY"], "REF_TaxIdentification", usage="M"),
                                  per("PER", "2")]),
        loop("2010AB", "O", "1", [nm1(["87"], "NM1"), n3(), n4()]),
        loop("2010AC", "O", "1", [nm1(["PE"], "NM1", entity=("2",)), n3(), n4(),
                                  ref(["2U", "EI", "FY", "NF"], "REF", rep="2")]),
        loop("2000B", "M", ">1", [
            hl("22", "HL"),
            sbr(),
            seg("PAT", "O", "1", [el("1069", "IndividualRelationshipCode", ID, 2, 2)]),
            subscriber_name(),
            loop("2010BB", "M", "1", [nm1(["PR"], "NM1", entity=("2",)), n3(), n4(),
                                      ref(["2U", "EI", "FY", "G2", "LU", "NF"], "REF", rep="3")]),
            claim_loop("B"),
            loop("2000C", "O", ">1", [
                hl("23", "HL"),
                seg("PAT", "M", "1", [el("1069", "IndividualRelationshipCode", ID, 2, 2, "M")]),
                loop("2010CA", "M", "1", [
                    nm1(["QC"], "NM1", entity=("1",)), n3(), n4(),
                    seg("DMG", "M", "1", [el("1250", "DateTimePeriodFormatQualifier", ID, 2, 3,
                                             "M"),
                                          el("1251", "DateTimePeriod", AN, 1, 35, "M"),
                                          el("1068", "GenderCode", ID, 1, 1, "M")])]),
                claim_loop("C"),
            ]),
        ]),
    ]),
    se(),
]

CLAIM_TOTAL = "Loop2000A/Loop2000B/Loop2300B/CLM"
LINE_CHARGE = "Loop2000A/Loop2000B/Loop2300B/Loop2400/SV1"


# 999 and 997 acknowledgments, read back by the acknowledgment tests ----------------------------

def ak_maps(ik):
    """The functional acknowledgment: "IK" gives the 999's segments, "AK" the 997's."""
    position = comp("C030", "PositionInSegment", "M", [
        el("722", "ElementPositionInSegment", NUM, 1, 2, "M"),
        el("1528", "ComponentDataElementPositionInComposite", NUM, 1, 2),
        el("1686", "RepeatingDataElementPosition", NUM, 1, 4)])
    ak1 = [el("479", "FunctionalIdentifierCode", ID, 2, 2, "M"),
           el("28", "GroupControlNumber", NUM, 1, 9, "M")]
    if ik == "IK":
        ak1.append(el("480", "VersionReleaseIndustryIdentifierCode", AN, 1, 12, "M"))
    return [
        st(),
        seg("AK1", "M", "1", ak1),
        loop("AK2", "O", ">1", [
            seg("AK2", "M", "1", [el("143", "TransactionSetIdentifierCode", ID, 3, 3, "M"),
                                  el("329", "TransactionSetControlNumber", AN, 4, 9, "M"),
                                  el("1705", "ImplementationConventionReference", AN, 1, 35)]),
            loop(ik + "3", "O", ">1", [
                seg(ik + "3", "M", "1", [el("721", "SegmentIdCode", ID, 2, 3, "M"),
                                         el("719", "SegmentPositionInTransactionSet", NUM, 1, 10,
                                            "M"),
                                         el("447", "LoopIdentifierCode", AN, 1, 4),
                                         el("620", "SegmentSyntaxErrorCode", ID, 1, 3, "M")]),
                seg(ik + "4", "O", "99", [position,
                                          el("725", "DataElementReferenceNumber", NUM, 1, 4),
                                          el("621", "DataElementSyntaxErrorCode", ID, 1, 3, "M"),
                                          el("724", "CopyOfBadDataElement", AN, 1, 99)])]),
            seg(ik + "5", "M", "1", [el("717", "TransactionSetAcknowledgmentCode", ID, 1, 1, "M",
                                        ["A", "E", "M", "R", "W", "X"])] +
                [el("618", "TransactionSetSyntaxErrorCode", ID, 1, 3) for _ in range(5)])]),
        seg("AK9", "M", "1", [el("715", "FunctionalGroupAcknowledgeCode", ID, 1, 1, "M",
                                 ["A", "E", "M", "P", "R", "W", "X"]),
                              el("97", "NumberOfTransactionSetsIncluded", NUM, 1, 6, "M"),
                              el("123", "NumberOfReceivedTransactionSets", NUM, 1, 6, "M"),
                              el("2", "NumberOfAcceptedTransactionSets", NUM, 1, 6, "M")] +
            [el("716", "FunctionalGroupSyntaxErrorCode", ID, 1, 3) for _ in range(5)]),
        se(),
    ]


def main():
    here = os.path.dirname(os.path.abspath(sys.argv[0]))
    out = sys.argv[1] if len(sys.argv) > 1 else here
    maps = [
        ("850_004010.json", "850_004010ASCX12", "004010", "PurchaseOrder_004010", "850", PO850,
         []),
        ("837_005010X222A1.json", "837_005010X222A1HIPAAX12", "005010X222A1",
         "HealthCareClaimProfessional_005010X222A1", "837", CLAIM837,
         [(1, [(CLAIM_TOTAL, [2]), (LINE_CHARGE, [2])])]),
        ("999_005010X231A1.json", "999_005010X231A1HIPAAX12", "005010X231A1",
         "ImplementationAcknowledgment_005010X231A1", "999", ak_maps("IK"), []),
        ("997_004010.json", "997_004010ASCX12", "004010", "FunctionalAcknowledgment_004010",
         "997", ak_maps("AK"), []),
    ]
    for file, key, version, model, typ, tree, rules in maps:
        doc = MapWriter(key).build(version, model, typ, tree, rules)
        with open(os.path.join(out, file), "w") as f:
            json.dump(doc, f, separators=(",", ":"))
            f.write("\n")


if __name__ == "__main__":
    main()
