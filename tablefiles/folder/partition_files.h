#pragma once
// A partitioned MyISAM table has no data files of its own: "t.frm" and "t.par" hold its
// definition and partition list, and each partition (or subpartition) keeps its rows in
// "t#P#p0.MYI/.MYD" ("t#P#p0#SP#p0sp0.MY*" with subpartitions).
#include <QString>
#include <QStringList>

// The partitions' names in the order the .par file lists them ("p0", "p0#SP#p0sp0", ...);
// empty when the file is missing, unreadable or does not hold a sound list.
QStringList ReadPartitionNames(const QString &parPath);

// The .MYI paths of the partitions of the table whose own .MYI path is indexPath, in the
// .par file's order, each as it is on disk (whatever its case); a partition with neither
// data file is left out. Without a usable .par file the partitions' index files found
// beside it, in name order. Empty for a table that is not partitioned.
QStringList PartitionIndexPaths(const QString &indexPath);
