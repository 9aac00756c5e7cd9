-- Tables of a Zunel SQL Server installation, for sqlcmd (sqlcmd -S server -U user -i schema.sql).
-- The acquisition program never creates tables on SQL Server: run this once before its first
-- start. Safe to run again: it creates only what is missing and keeps every row.
--
-- The size maintenance and the configuration tool name the database nodera and its log file
-- nodera_log (the logical name CREATE DATABASE gives it). The programs spell table and column
-- names in varying letter case, so the database needs a case-insensitive collation (the server
-- default, such as Modern_Spanish_CI_AS).

IF DB_ID(N'nodera') IS NULL CREATE DATABASE nodera;
GO
USE nodera;
GO

IF OBJECT_ID(N'dbo.ZUNELLECTURAS', N'U') IS NULL
  CREATE TABLE dbo.ZUNELLECTURAS (
    LecturaDirModulo int NULL,
    LecturaDirtipo int NULL,
    LecturaValor int NULL,
    LecturaError int NULL
  );
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'ZUNELLECTURAS_punto')
  CREATE INDEX ZUNELLECTURAS_punto ON dbo.ZUNELLECTURAS (LecturaDirModulo, LecturaDirtipo);

IF OBJECT_ID(N'dbo.ZUNELULTIMAFECHA', N'U') IS NULL
  CREATE TABLE dbo.ZUNELULTIMAFECHA (
    UltimaFechaID int NOT NULL PRIMARY KEY,
    UltimaFechaDia int NULL,
    UltimaFechaMes int NULL,
    UltimaFechaAno int NULL,
    UltimaFechaHor int NULL,
    UltimaFechaMin int NULL,
    UltimaFechaSeg int NULL
  );
-- The time stamp is an UPDATE of row 1: without the row it would change nothing.
IF NOT EXISTS (SELECT 1 FROM dbo.ZUNELULTIMAFECHA WHERE UltimaFechaID = 1)
  INSERT INTO dbo.ZUNELULTIMAFECHA (UltimaFechaID, UltimaFechaDia, UltimaFechaMes, UltimaFechaAno,
                                    UltimaFechaHor, UltimaFechaMin, UltimaFechaSeg)
  VALUES (1, 0, 0, 0, 0, 0, 0);

-- Filled by a program outside the system; the value is read as text.
IF OBJECT_ID(N'dbo.zunelescrituras', N'U') IS NULL
  CREATE TABLE dbo.zunelescrituras (
    escrituradirmodulo int NULL,
    escrituradirmemoria int NULL,
    escrituravalor nvarchar(50) NULL
  );

-- The plant tables, filled by the configuration tool through the web application.
IF OBJECT_ID(N'dbo.zq_sensorxcamara', N'U') IS NULL
  CREATE TABLE dbo.zq_sensorxcamara (
    LecturaDirModulo int NULL,
    LecturaDirTipo int NULL,
    id_camara int NULL,
    id_status nvarchar(10) NULL,
    Nombre_modulo nvarchar(100) NULL,
    limite_minimo int NULL,
    limite_maximo int NULL,
    orden int NULL,
    Posicion int NULL,
    tipo_escala int NULL,
    solo_lectura int NULL
  );
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'zq_sensorxcamara_punto')
  CREATE INDEX zq_sensorxcamara_punto ON dbo.zq_sensorxcamara (LecturaDirModulo, LecturaDirTipo);

IF OBJECT_ID(N'dbo.zq_configuracion', N'U') IS NULL
  CREATE TABLE dbo.zq_configuracion (
    id_configuracion nvarchar(50) NULL,
    valor nvarchar(200) NULL
  );

IF OBJECT_ID(N'dbo.zq_camara', N'U') IS NULL
  CREATE TABLE dbo.zq_camara (
    id_camara int NULL,
    nombre_camara nvarchar(100) NULL,
    estado_actual nvarchar(10) NULL,
    tipo_camara nvarchar(20) NULL,
    proceso_actual int NULL,
    posicion_puerta nvarchar(20) NULL,
    x int NULL,
    y int NULL,
    w int NULL,
    h int NULL,
    maxpallet float NULL,
    panel_direccion int NULL,
    rotacion_direccion int NULL,
    rotacion_valor int NULL
  );

IF OBJECT_ID(N'dbo.zq_panel', N'U') IS NULL
  CREATE TABLE dbo.zq_panel (
    direccion int NULL,
    nombre nvarchar(50) NULL,
    cambiado nvarchar(10) NULL,
    id int NULL,
    valor int NULL,
    valor_anterior int NULL
  );

-- Only ever emptied by the configuration tool: no statement names a column of it.
IF OBJECT_ID(N'dbo.zq_sensorxproceso', N'U') IS NULL
  CREATE TABLE dbo.zq_sensorxproceso (
    id_sensorxproceso int IDENTITY(1, 1) NOT NULL PRIMARY KEY
  );
GO
