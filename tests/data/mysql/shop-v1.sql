-- Shop schema, version 1: hand-written.
SET NAMES utf8mb4;

CREATE TABLE customers (
  id INT(11) NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name VARCHAR(40) NOT NULL,
  state ENUM('new','active') NOT NULL DEFAULT 'new',
  phone VARCHAR(20) DEFAULT NULL,
  changed TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
  balance DECIMAL(10,2) NOT NULL DEFAULT '0.00',
  KEY ix_customers_name (name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci COMMENT='Customers';

CREATE TABLE orders (
  id INT(10) UNSIGNED NOT NULL AUTO_INCREMENT,
  customer_id INT(11) NOT NULL,
  placed DATETIME NOT NULL,
  total DECIMAL(10,2) DEFAULT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE legacy_notes (
  id INT(11) NOT NULL,
  body TEXT,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE order_log (
  id BIGINT(20) NOT NULL,
  logged DATE NOT NULL,
  PRIMARY KEY (id, logged)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE VIEW v_customer_orders AS select `c`.`name` AS `name` from `customers` `c`;

DELIMITER $$
CREATE PROCEDURE count_orders(IN p_customer INT, OUT p_count INT)
BEGIN
  SET p_count = 0;
END$$

CREATE TRIGGER trg_legacy_notes BEFORE INSERT ON legacy_notes FOR EACH ROW
BEGIN
  SET NEW.body = TRIM(NEW.body);
END$$
DELIMITER ;
